// What the Windows end-to-end sessions (tests/e2e/wine_e2e.py) do from the
// outside that Windows itself does for a user: start a program from a console
// or without any, walk the editor's windows as a screen reader does, press a
// button through it, and tell the window that the session ends.
//
//   win32_probe console [--hold-mutex NAME] PROGRAM [ARGUMENT...]
//       runs the program in a console of the probe's own (no standard
//       streams handed on, as a command prompt starts a window program), then
//       prints what the console shows and "exit N"; holding the named mutex
//       meanwhile if asked (a first copy that does not answer)
//   win32_probe detached [--hold-mutex NAME] PROGRAM [ARGUMENT...]
//       the same with no console anywhere (as Explorer starts a program)
//   win32_probe tree
//       one JSON line for each accessible object of the editor's visible
//       windows (forms and boxes), depth first
//   win32_probe press WINDOW BUTTON
//       the default action of the push button of that name in the window of
//       that accessible name
//   win32_probe query-end-session | end-session
//       WM_QUERYENDSESSION (prints the answer) or WM_ENDSESSION(TRUE) to the
//       editor's main window, as a logout sends them
#include <windows.h>

#include <ole2.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

HANDLE output = nullptr;

void Say(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    bytes += '\n';
    DWORD written = 0;
    WriteFile(output, bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

std::wstring CommandLine(int argc, wchar_t** argv, int from)
{
    std::wstring line;
    for (int i = from; i < argc; ++i) {
        if (!line.empty())
            line += L' ';
        line += L'"';
        line += argv[i];
        line += L'"';
    }
    return line;
}

DWORD RunChild(std::wstring line, DWORD flags)
{
    STARTUPINFOW start{};
    start.cb = sizeof start;
    // No standard streams: the program finds none handed on.
    start.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &start, &process)) {
        Say(L"cannot start: error " + std::to_wstring(GetLastError()));
        return 255;
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 255;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Runs the program of the arguments from `from` on, in a console of the
// probe's own or with none, holding the mutex of "--hold-mutex NAME" first.
int RunProgram(int argc, wchar_t** argv, bool console)
{
    int from = 2;
    HANDLE mutex = nullptr;
    if (argc > 4 && std::wstring(argv[2]) == L"--hold-mutex") {
        mutex = CreateMutexW(nullptr, FALSE, argv[3]);
        from = 4;
    }
    FreeConsole();
    if (console && !AllocConsole()) {
        Say(L"no console: error " + std::to_wstring(GetLastError()));
        return 1;
    }
    const DWORD code = RunChild(CommandLine(argc, argv, from), console ? 0 : DETACHED_PROCESS);
    if (console) {
        HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen, &info);
        for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
            std::wstring line(std::size_t(info.dwSize.X), L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(screen, line.data(), DWORD(line.size()), COORD{0, row}, &read);
            line.resize(read);
            while (!line.empty() && line.back() == L' ')
                line.pop_back();
            Say(L"console: " + line);
        }
    }
    Say(L"exit " + std::to_wstring(code));
    if (mutex)
        CloseHandle(mutex);
    return 0;
}

// --- the accessible objects -------------------------------------------------

std::wstring Json(const std::wstring& text)
{
    std::wstring quoted = L"\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            quoted += L'\\';
            quoted += c;
        } else if (c < 0x20) {
            wchar_t escape[8];
            swprintf(escape, 8, L"\\u%04x", unsigned(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + L"\"";
}

std::wstring StringOf(HRESULT result, BSTR text)
{
    std::wstring value = result == S_OK && text ? Json(text) : L"null";
    SysFreeString(text);
    return value;
}

VARIANT ChildVariant(LONG id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

struct Node {
    IAccessible* object;
    LONG child;
};

std::wstring Describe(const Node& node, int depth, const std::wstring& windowClass)
{
    const VARIANT id = ChildVariant(node.child);
    BSTR name = nullptr, value = nullptr, action = nullptr, description = nullptr;
    const HRESULT named = node.object->get_accName(id, &name);
    const HRESULT valued = node.object->get_accValue(id, &value);
    const HRESULT acted = node.object->get_accDefaultAction(id, &action);
    const HRESULT described = node.object->get_accDescription(id, &description);
    const std::wstring nameText = StringOf(named, name);
    const std::wstring valueText = StringOf(valued, value);
    const std::wstring actionText = StringOf(acted, action);
    const std::wstring descriptionText = StringOf(described, description);
    VARIANT role, state;
    VariantInit(&role);
    VariantInit(&state);
    node.object->get_accRole(id, &role);
    node.object->get_accState(id, &state);
    long x = 0, y = 0, w = 0, h = 0;
    node.object->accLocation(&x, &y, &w, &h, id);
    return L"{\"window\": " + Json(windowClass) + L", \"depth\": " + std::to_wstring(depth) + L", \"role\": "
        + std::to_wstring(role.vt == VT_I4 ? role.lVal : -1) + L", \"name\": " + nameText + L", \"value\": "
        + valueText + L", \"action\": " + actionText + L", \"description\": " + descriptionText
        + L", \"state\": " + std::to_wstring(state.vt == VT_I4 ? state.lVal : -1) + L", \"location\": ["
        + std::to_wstring(x) + L", " + std::to_wstring(y) + L", " + std::to_wstring(w) + L", " + std::to_wstring(h)
        + L"]}";
}

// Visits node and what lies below it; visit returns false to stop.
template <typename Visit>
bool Walk(const Node& node, int depth, Visit& visit)
{
    if (!visit(node, depth))
        return false;
    if (node.child != CHILDID_SELF)
        return true;
    long count = 0;
    if (FAILED(node.object->get_accChildCount(&count)) || count <= 0)
        return true;
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    long got = 0;
    if (FAILED(AccessibleChildren(node.object, 0, count, children.data(), &got)))
        return true;
    bool going = true;
    for (long i = 0; i < got; ++i) {
        VARIANT& child = children[std::size_t(i)];
        if (going && child.vt == VT_I4) {
            going = Walk(Node{node.object, child.lVal}, depth + 1, visit);
        } else if (going && child.vt == VT_DISPATCH && child.pdispVal) {
            IAccessible* inner = nullptr;
            if (SUCCEEDED(child.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&inner)))) {
                going = Walk(Node{inner, CHILDID_SELF}, depth + 1, visit);
                inner->Release();
            }
        }
        VariantClear(&child);
    }
    return going;
}

BOOL CALLBACK CollectEditorWindow(HWND window, LPARAM list)
{
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    if (IsWindowVisible(window) && (std::wstring(name) == L"MoneditForm" || std::wstring(name) == L"MoneditBox"))
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> EditorWindows()
{
    std::vector<HWND> found;
    EnumWindows(CollectEditorWindow, LPARAM(&found));
    return found;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    return name;
}

HRESULT lastFailure = S_OK;

IAccessible* ClientOf(HWND window)
{
    IAccessible* object = nullptr;
    lastFailure = AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&object));
    return SUCCEEDED(lastFailure) ? object : nullptr;
}

int Tree()
{
    for (HWND window : EditorWindows()) {
        IAccessible* client = ClientOf(window);
        if (!client) {
            Say(L"{\"window\": " + Json(ClassOf(window)) + L", \"error\": \"no accessible object (" + std::to_wstring(long(lastFailure)) + L")\"}");
            continue;
        }
        auto visit = [&](const Node& node, int depth) {
            Say(Describe(node, depth, ClassOf(window)));
            return true;
        };
        Walk(Node{client, CHILDID_SELF}, 0, visit);
        client->Release();
    }
    return 0;
}

std::wstring NameOf(const Node& node)
{
    BSTR name = nullptr;
    std::wstring text;
    if (node.object->get_accName(ChildVariant(node.child), &name) == S_OK && name)
        text = name;
    SysFreeString(name);
    return text;
}

int Press(const std::wstring& windowName, const std::wstring& buttonName)
{
    for (HWND window : EditorWindows()) {
        IAccessible* client = ClientOf(window);
        if (!client)
            continue;
        if (NameOf(Node{client, CHILDID_SELF}) != windowName) {
            client->Release();
            continue;
        }
        HRESULT result = E_FAIL;
        bool found = false;
        auto visit = [&](const Node& node, int) {
            VARIANT role;
            VariantInit(&role);
            node.object->get_accRole(ChildVariant(node.child), &role);
            if (role.vt == VT_I4 && role.lVal == ROLE_SYSTEM_PUSHBUTTON && NameOf(node) == buttonName) {
                found = true;
                result = node.object->accDoDefaultAction(ChildVariant(node.child));
                return false;
            }
            return true;
        };
        Walk(Node{client, CHILDID_SELF}, 0, visit);
        client->Release();
        Say(found ? L"pressed: " + std::to_wstring(long(result)) : L"no such button");
        return found && SUCCEEDED(result) ? 0 : 1;
    }
    Say(L"no such window");
    return 1;
}

HWND MainWindow()
{
    for (HWND window : EditorWindows())
        if (ClassOf(window) == L"MoneditForm" && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
            return window;
    return nullptr;
}

int SessionMessage(bool query)
{
    HWND window = MainWindow();
    if (!window) {
        Say(L"no main window");
        return 1;
    }
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(window, query ? WM_QUERYENDSESSION : WM_ENDSESSION, query ? 0 : TRUE,
                                             ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 10000, &answer);
    Say(sent ? L"answer " + std::to_wstring(answer) : L"no answer: error " + std::to_wstring(GetLastError()));
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if ((command == L"console" || command == L"detached") && argc > 2)
        return RunProgram(argc, argv, command == L"console");
    if (command == L"query-end-session" || command == L"end-session")
        return SessionMessage(command == L"query-end-session");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 2;
    if (command == L"tree")
        status = Tree();
    else if (command == L"press" && argc == 4)
        status = Press(argv[2], argv[3]);
    else
        Say(L"usage: win32_probe console|detached|tree|press|query-end-session|end-session ...");
    CoUninitialize();
    return status;
}
