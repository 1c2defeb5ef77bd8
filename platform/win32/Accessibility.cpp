// Screen readers on Windows, through Active Accessibility: the windows answer
// WM_GETOBJECT for their client area with objects of their own, since the
// pictures, labels and the About hot area have no window that the system's
// proxies could describe, and the fields no label window before them that
// would name them.
//
// A form's client area holds, in the order the controls were made: each
// command as one push button (a picture that a focus proxy stands for is that
// proxy's button, in the picture's place, focusable as the proxy is; the
// About hot area), each label with a caption as static text, and each field
// as an object of its own (a text, named by the layout, its value the text it
// shows). Pictures without a name and the highlight lines are decoration and
// left out. A form shown modally (the About box) is a dialog, as is every
// message box, which holds its text and the system's buttons.
//
// The libraries come with the first request (oleacc, oleaut32 and ole32, from
// the system folder): a program that no reader asks loads none of them.
#include "platform/Accessibility.h"

#include "platform/Control.h"
#include "platform/Edit.h"
#include "platform/ErrorHandler.h"
#include "platform/win32/ControlPeer.h"
#include "platform/win32/FormPeer.h"

#include <ole2.h>
#include <oleacc.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// --- the libraries --------------------------------------------------------

struct Com {
    // The entry points are found at run time, so each is null until LoadedCom has filled it.
    // createStdAccessibleObject may stay null even when ready is true, which is why the two
    // get_accParent methods that use it test it first.
    LRESULT(WINAPI* lresultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
    HRESULT(WINAPI* createStdAccessibleObject)(HWND, LONG, REFIID, void**) = nullptr;
    BSTR(WINAPI* sysAllocString)(const OLECHAR*) = nullptr;
    bool ready = false;
};

// The library is loaded by its full path in the system folder, so the search order for bare names
// plays no part. GetSystemDirectoryW gives the length without the terminator, or the size it needs
// when the buffer is too small; hence a length of MAX_PATH or more is a failure like 0. The handle
// is not released, as the functions taken from it are used for the rest of the run.
HMODULE SystemLibrary(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    return LoadLibraryW((std::wstring(folder, length) + L"\\" + name).c_str());
}

// A library that did not load and a function that it lacks both end as a null pointer, so the
// caller has one thing to test. The cast goes by way of void (*)(), the neutral function type, to
// the real signature; that signature must match the export exactly, as nothing checks it.
template <typename Function>
void Load(HMODULE library, const char* name, Function& function)
{
    function = library ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)))
                       : nullptr;
}

const Com& LoadedCom()
{
    // A static local is initialised once, by the first call, and later calls return the same
    // table. A failed load is therefore remembered too and not tried again.
    static const Com loaded = [] {
        Com c;
        HRESULT(WINAPI * coInitializeEx)(LPVOID, DWORD) = nullptr;
        Load(SystemLibrary(L"ole32.dll"), "CoInitializeEx", coInitializeEx);
        // Objects go to the reader through COM, on this thread.
        if (coInitializeEx)
            coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        HMODULE oleacc = SystemLibrary(L"oleacc.dll");
        Load(oleacc, "LresultFromObject", c.lresultFromObject);
        Load(oleacc, "CreateStdAccessibleObject", c.createStdAccessibleObject);
        Load(SystemLibrary(L"oleaut32.dll"), "SysAllocString", c.sysAllocString);
        // createStdAccessibleObject is left out of the test: without it the objects still answer,
        // and a form or a box merely reports no parent.
        c.ready = coInitializeEx && c.lresultFromObject && c.sysAllocString;
        return c;
    }();
    return loaded;
}

// Hands out a new BSTR that the caller must free. An empty text becomes a null BSTR with S_FALSE,
// which in Active Accessibility means that the property has no value; a failed allocation gives
// the same answer.
HRESULT Text(BSTR* out, const std::wstring& value)
{
    if (!out)
        return E_POINTER;
    *out = value.empty() ? nullptr : LoadedCom().sysAllocString(value.c_str());
    return *out ? S_OK : S_FALSE;
}

std::wstring WindowText(HWND window)
{
    // One character more than the reported length makes room for the terminator, and the second
    // resize cuts the text to what was copied. For "OK" the buffer has 3 characters,
    // GetWindowTextW returns 2 and the result is 2 long. The reported length may be larger than
    // the real one, so the copied count decides. A null or vanished window gives an empty text.
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

// A child's number, or -1 for a VARIANT that names none.
LONG ChildOf(const VARIANT& child)
{
    return child.vt == VT_I4 ? child.lVal : -1;
}

// Also carries roles and state bits, since those travel in a VT_I4 VARIANT just as child numbers
// do.
void SetChild(VARIANT* out, LONG child)
{
    out->vt = VT_I4;
    out->lVal = child;
}

void SetEmpty(VARIANT* out)
{
    out->vt = VT_EMPTY;
}

// Takes no reference of its own: the one that a new object starts with passes to whoever receives
// the VARIANT.
void SetObject(VARIANT* out, IDispatch* object)
{
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
}

HRESULT Location(const RECT& screen, long* left, long* top, long* width, long* height)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = screen.left;
    *top = screen.top;
    *width = screen.right - screen.left;
    *height = screen.bottom - screen.top;
    return S_OK;
}

// Whether the window's top-level window takes input: not while a modal box
// lies over it.
bool TakesInput(HWND window)
{
    // A modal box disables the top-level window it lies over, and the windows inside that one keep
    // their own enabled flag. Asking a field's window itself would therefore still say yes, so the
    // root is asked.
    return IsWindowEnabled(GetAncestor(window, GA_ROOT)) != FALSE;
}

// --- requests as input ----------------------------------------------------

enum class Request { Press, Focus };

// The peer is not owned and may be gone by the time the request runs. It serves as an address to
// look for with ControlOf, and may be dereferenced only after that has found it.
struct Waiting {
    const ControlPeer* peer;
    Request request;
};

// Requests by form window, in the order they were asked: Ask adds, RunAccessibleRequests takes a
// form's whole queue, and ForgetAccessibleRequests drops it. There is no lock, so all three belong
// on the thread of the windows.
std::map<HWND, std::deque<Waiting>>& WaitingRequests()
{
    static std::map<HWND, std::deque<Waiting>> requests;
    return requests;
}

void Ask(HWND form, const ControlPeer* peer, Request request)
{
    // The request is queued and a message posted, so the reader's call returns before the press or
    // the focus change happens; a press that opens a modal box does not hold the reader up. Each
    // request posts its own message, but the first run takes the whole queue and a later one may
    // find nothing.
    WaitingRequests()[form].push_back({peer, request});
    PostMessageW(form, AccessibleRequestMessage, 0, 0);
}

// The control of this peer, if the form still holds it.
Control* ControlOf(const FormPeer& form, const ControlPeer* peer)
{
    // Only addresses are compared, so a peer that has been destroyed meanwhile can be passed in.
    // Null means that the request has lost its control.
    for (Control* control : *form.controls)
        if (&control->Peer() == peer)
            return control;
    return nullptr;
}

// --- the objects ----------------------------------------------------------

// IUnknown, IDispatch (no type information: readers call IAccessible
// itself) and the parts of IAccessible that every object here answers alike.
class Object : public IAccessible {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown in a single line, so one
        // pointer serves all three interfaces. The reference added here belongs to the caller.
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object may be gone when the function returns.
        // The destructor is protected, so outside code can end an object only through here.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return Text(out, {}); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override
    {
        if (file)
            *file = nullptr;
        if (topic)
            *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override { return Text(out, {}); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        SetEmpty(out);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* out) override
    {
        if (out)
            SetEmpty(out);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
    // Readers type into the fields, with the keys and through the key-press.
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

protected:
    virtual ~Object() = default;

private:
    // An object starts with its maker's reference. Answer gives it back once the system holds its
    // own; the methods that return a new object pass it on to the reader instead.
    LONG references_ = 1;
};

// A field's window: a text named by the layout, its value what it shows. A
// focus proxy's window is its command's push button instead, at its
// picture's place (where the system's focus events for the proxy lead the
// reader); its own text is never read.
class FieldObject final : public Object {
public:
    explicit FieldObject(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** out) override
    {
        if (out)
            *out = nullptr;
        return E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override
    {
        const ControlPeer* peer = Self(child);
        return peer ? Text(out, peer->accessibleName) : Gone(out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override
    {
        const ControlPeer* peer = Self(child);
        if (!peer)
            return Gone(out);
        // For a proxy the empty text becomes a null value with S_FALSE, so a reader hears no
        // contents for a button.
        return Text(out, Button(*peer) ? L"" : WindowText(window_));
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override
    {
        return Self(child) ? Text(out, {}) : Gone(out);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        const ControlPeer* peer = Self(child);
        if (!peer)
            return E_INVALIDARG;
        SetChild(out, Button(*peer) ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_TEXT);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        const ControlPeer* peer = Self(child);
        if (!peer)
            return E_INVALIDARG;
        LONG state = STATE_SYSTEM_FOCUSABLE;
        if (GetFocus() == window_)
            state |= STATE_SYSTEM_FOCUSED;
        if (!Button(*peer) && (GetWindowLongPtrW(window_, GWL_STYLE) & ES_READONLY))
            state |= STATE_SYSTEM_READONLY;
        // The condition reads as: for a proxy with a picture, whether the picture is shown;
        // otherwise, whether the window is visible. The proxy's own visibility would not tell
        // whether the user sees the button.
        if (!(Button(*peer) && peer->place ? peer->place->Shown() : IsWindowVisible(window_) != FALSE))
            state |= STATE_SYSTEM_INVISIBLE;
        if (!TakesInput(window_))
            state |= STATE_SYSTEM_UNAVAILABLE;
        SetChild(out, state);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        // GetFocus knows only the focus of the calling thread, so this and the other focus tests
        // hold because the objects are called on the thread that owns the windows.
        if (GetFocus() == window_) {
            SetChild(out, CHILDID_SELF);
            return S_OK;
        }
        SetEmpty(out);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override
    {
        const ControlPeer* peer = Self(child);
        return peer ? Text(out, Button(*peer) ? L"Press" : L"") : Gone(out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        const ControlPeer* peer = Self(child);
        if (!peer)
            return E_INVALIDARG;
        const RECT r = ScreenRect(*peer);
        return Location(r, left, top, width, height);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        // There is no child number to check here, so Self is not used, but its order is kept: the
        // window must exist before its peer is asked for. Without a peer nothing is hit. PtInRect
        // leaves out the right and bottom edges, so neighbours that touch do not both claim a
        // point.
        const ControlPeer* peer = IsWindow(window_) ? PeerOfWindow(window_) : nullptr;
        const RECT r = peer ? ScreenRect(*peer) : RECT{};
        if (peer && PtInRect(&r, POINT{x, y})) {
            SetChild(out, CHILDID_SELF);
            return S_OK;
        }
        SetEmpty(out);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;

private:
    // The field's peer while it lives and the child named is the field itself.
    const ControlPeer* Self(const VARIANT& child) const
    {
        // A reader may keep the object after the window has gone, so every method that needs the
        // peer looks it up anew. The only child number a field accepts is CHILDID_SELF, as it has
        // no children.
        return ChildOf(child) == CHILDID_SELF && IsWindow(window_) ? PeerOfWindow(window_) : nullptr;
    }
    static bool Button(const ControlPeer& peer) { return peer.reading == ControlPeer::Reading::PushButton; }
    // On the screen: a proxy at its picture's place, within the window.
    RECT ScreenRect(const ControlPeer& peer) const
    {
        RECT r;
        // Unless this is a proxy with both a picture and a form, the field's own window gives the
        // place, already in screen coordinates.
        if (!(Button(peer) && peer.place && peer.form)) {
            GetWindowRect(window_, &r);
            return r;
        }
        RECT client;
        GetClientRect(peer.form->window, &client);
        r = peer.place->FormRect();
        // What lies outside the client area is cut off before the conversion to the screen. A
        // picture at (10, 20) to (60, 50), with the client area's corner at (300, 200) on the
        // screen, comes out as (310, 220) to (360, 250). A rectangle is passed as its two corner
        // points, hence the 2.
        IntersectRect(&r, &r, &client);
        MapWindowPoints(peer.form->window, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static HRESULT Gone(BSTR* out)
    {
        if (out)
            *out = nullptr;
        return E_INVALIDARG;
    }

    // A handle, not ownership: the window can be destroyed while this object lives.
    HWND window_;
};

// A form's client area.
class FormObject final : public Object {
public:
    explicit FormObject(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!LoadedCom().createStdAccessibleObject)
            return S_FALSE;
        // The window itself (its frame and title bar), as the system describes it.
        return LoadedCom().createStdAccessibleObject(window_, OBJID_WINDOW, __uuidof(IDispatch),
                                               reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        if (!count)
            return E_POINTER;
        *count = long(Items().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        const auto all = Items();
        const LONG id = ChildOf(child);
        // Child numbers start at 1, so 0 (the form itself) and the -1 of ChildOf are refused. With
        // three items the numbers 1 to 3 are valid, and 3 is all[2]. A number is a place in the
        // list of the moment, not a lasting name: when a control is shown or hidden, those after
        // it shift.
        if (id < 1 || std::size_t(id) > all.size())
            return E_INVALIDARG;
        const Item& item = all[std::size_t(id - 1)];
        // S_FALSE with a null object says that the child exists but has no object of its own; the
        // reader then asks this object about it by its number.
        if (!item.peer->window)
            return S_FALSE;
        // A field, or a proxy's button: the object of its window.
        *out = new FieldObject(item.peer->window);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        const FormPeer* form = Peer();
        if (!form)
            return E_INVALIDARG;
        // The name set for accessibility goes before the caption. Among the children, a label is
        // named by its caption, and a button or a field by its accessibleName.
        if (ChildOf(child) == CHILDID_SELF)
            return Text(out, form->accessibleName.empty() ? WideOfBytes(form->caption) : form->accessibleName);
        const Item* item = Find(child);
        if (!item)
            return E_INVALIDARG;
        return Text(out, item->kind == Item::Text ? item->peer->caption : item->peer->accessibleName);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        const Item* item = ChildOf(child) == CHILDID_SELF ? nullptr : Find(child);
        if (item && item->kind == Item::Field)
            return Text(out, WindowText(item->peer->window));
        return ChildOf(child) == CHILDID_SELF || item ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override
    {
        if (out)
            *out = nullptr;
        return ChildOf(child) == CHILDID_SELF || Find(child) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        const FormPeer* form = Peer();
        if (!form)
            return E_INVALIDARG;
        if (ChildOf(child) == CHILDID_SELF) {
            // The role is read at each call, so the same form is a dialog while it runs modally
            // and a plain client area otherwise.
            SetChild(out, form->inModalLoop ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_CLIENT);
            return S_OK;
        }
        const Item* item = Find(child);
        if (!item)
            return E_INVALIDARG;
        SetChild(out, item->kind == Item::Button ? ROLE_SYSTEM_PUSHBUTTON
                      : item->kind == Item::Text ? ROLE_SYSTEM_STATICTEXT
                                                 : ROLE_SYSTEM_TEXT);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        if (!Peer())
            return E_INVALIDARG;
        LONG state = 0;
        if (!TakesInput(window_))
            state |= STATE_SYSTEM_UNAVAILABLE;
        if (ChildOf(child) == CHILDID_SELF) {
            if (!IsWindowVisible(window_))
                state |= STATE_SYSTEM_INVISIBLE;
            if (GetFocus() == window_)
                state |= STATE_SYSTEM_FOCUSED;
            SetChild(out, state);
            return S_OK;
        }
        const Item* item = Find(child);
        if (!item)
            return E_INVALIDARG;
        if (item->kind == Item::Text)
            state |= STATE_SYSTEM_READONLY;
        // Items has already dropped the controls that are not shown, so an empty place here means
        // that the control lies wholly outside the client area or one of its panels, as when
        // scrolled away.
        if (const RECT r = PlaceOf(*item); IsRectEmpty(&r))
            state |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
        // The window is taken from peer, not from where: a picture's button is focused when its
        // proxy has the focus.
        if (HWND own = item->peer->window) {
            state |= STATE_SYSTEM_FOCUSABLE;
            if (GetFocus() == own)
                state |= STATE_SYSTEM_FOCUSED;
        }
        SetChild(out, state);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        SetEmpty(out);
        HWND focus = GetFocus();
        if (!focus || !Peer())
            return S_FALSE;
        if (focus == window_) {
            SetChild(out, CHILDID_SELF);
            return S_OK;
        }
        const auto all = Items();
        // The focus counts only when it lies in a window that the list holds. The focus in some
        // other window of this thread, or in a control left out of the list, is answered as none.
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].peer->window != focus)
                continue;
            SetObject(out, new FieldObject(focus));
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (ChildOf(child) == CHILDID_SELF)
            return S_FALSE;
        const Item* item = Find(child);
        if (!item)
            return E_INVALIDARG;
        return Text(out, item->kind == Item::Button ? L"Press" : L"");
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        const Item* item = Find(child);
        // A label or a windowless button has nothing to focus, and neither does the form through
        // this call: both are valid children that lack the action. A number that names nothing is
        // an invalid argument instead.
        if (!item || !item->peer->window)
            return ChildOf(child) == CHILDID_SELF || item ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
        // Taking the focus is the one part of a selection carried out; other flags sent along with
        // it are ignored. S_OK then means that the request is queued, not that the focus has
        // moved.
        if (!(flags & SELFLAG_TAKEFOCUS))
            return DISP_E_MEMBERNOTFOUND;
        Ask(window_, item->peer, Request::Focus);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        if (!Peer())
            return E_INVALIDARG;
        RECT client;
        GetClientRect(window_, &client);
        RECT r = client;
        if (ChildOf(child) != CHILDID_SELF) {
            const Item* item = Find(child);
            if (!item)
                return E_INVALIDARG;
            r = PlaceOf(*item);
        }
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return Location(r, left, top, width, height);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        SetEmpty(out);
        if (!Peer())
            return S_FALSE;
        POINT at{x, y};
        ScreenToClient(window_, &at);
        RECT client;
        GetClientRect(window_, &client);
        if (!PtInRect(&client, at))
            return S_FALSE;
        const auto all = Items();
        // The list runs from the bottom up, so it is searched from the end and the topmost control
        // under the point wins. With three items the indexes tried are 2, 1 and 0, and a hit at 2
        // is child 3. The test before the decrement ends the loop at 0, where an unsigned index
        // could not go below.
        for (std::size_t i = all.size(); i-- > 0;) {
            const RECT r = PlaceOf(all[i]);
            if (!PtInRect(&r, at))
                continue;
            // As in get_accChild, a control with a window is answered as an object and any other
            // by its number.
            if (all[i].peer->window)
                SetObject(out, new FieldObject(all[i].peer->window));
            else
                SetChild(out, LONG(i + 1));
            return S_OK;
        }
        SetChild(out, CHILDID_SELF);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        const Item* item = Find(child);
        if (!item)
            return ChildOf(child) == CHILDID_SELF ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
        if (item->kind != Item::Button)
            return DISP_E_MEMBERNOTFOUND;
        Ask(window_, item->peer, Request::Press);
        return S_OK;
    }

private:
    // One child as the reader sees it. The two pointers differ only for a proxy with a picture:
    // peer supplies the name, the window and the press, and where the rectangle. Both point into
    // the form's controls and hold only as long as those do, so the list is built anew for each
    // question.
    struct Item {
        enum Kind { Button, Text, Field } kind;
        const ControlPeer* peer;   // a proxy's button: the proxy's
        const ControlPeer* where;  // where it is: a proxy's picture
    };

    // Null when the window is gone, carries no form, or its form has no controls. The stored
    // pointer must name this very window as its own before the form is believed; the methods treat
    // null as an invalid argument or an empty answer.
    FormPeer* Peer() const
    {
        if (!IsWindow(window_))
            return nullptr;
        auto* form = reinterpret_cast<FormPeer*>(GetWindowLongPtrW(window_, GWLP_USERDATA));
        return form && form->window == window_ && form->controls ? form : nullptr;
    }

    // What the reader sees of the controls, bottom first; a proxy's button
    // where its picture lies.
    std::vector<Item> Items() const
    {
        std::vector<Item> found;
        const FormPeer* form = Peer();
        if (!form)
            return found;
        using Reading = ControlPeer::Reading;
        for (const Control* control : *form->controls) {
            const ControlPeer& p = control->Peer();
            // A control left out of the list may still be the place of a proxy. The inner loop
            // looks for it and lists the button here, in the picture's position and by the
            // picture's visibility. With a label, a field, a picture, its named proxy and a
            // highlight line, the children are 1 the label, 2 the field and 3 the button; the line
            // finds no proxy and adds nothing.
            if (p.reading == Reading::LeftOut) {
                for (const Control* other : *form->controls) {
                    const ControlPeer& proxy = other->Peer();
                    if (proxy.place == &p && p.Shown() && !proxy.accessibleName.empty())
                        found.push_back({Item::Button, &proxy, &p});
                }
                continue;
            }
            // A proxy with a picture is listed when the loop reaches that picture, so its own turn
            // is skipped; otherwise the button would appear twice.
            if (p.place || !p.Shown())
                continue;
            // This must come before the test for a window: a proxy without a picture has a window
            // too and would otherwise be listed as a field. A button without a name is dropped
            // altogether.
            if (p.reading == Reading::PushButton) {
                if (!p.accessibleName.empty())
                    found.push_back({Item::Button, &p, &p});
            } else if (p.window) {
                found.push_back({Item::Field, &p, &p});
            } else if (!p.caption.empty()) {
                found.push_back({Item::Text, &p, &p});
            }
        }
        return found;
    }

    // The list is stored in the member so that the returned pointer stays valid after the return.
    // The next Find replaces the list, so a pointer from an earlier call must not be used after
    // it.
    const Item* Find(const VARIANT& child)
    {
        items_ = Items();
        const LONG id = ChildOf(child);
        return id >= 1 && std::size_t(id) <= items_.size() ? &items_[std::size_t(id - 1)] : nullptr;
    }

    // In the client area and the panels it lies in: what lies beyond their
    // edges is not shown (the About box's credits scroll through theirs).
    RECT PlaceOf(const Item& item) const
    {
        RECT client;
        GetClientRect(window_, &client);
        RECT r = item.where->FormRect();
        IntersectRect(&r, &r, &client);
        // Each enclosing panel cuts off what lies beyond its edges, all rectangles being in the
        // form's coordinates. A label from y = -40 to 300 in a panel from 30 to 130 keeps 30 to
        // 130; one scrolled down to begin at 140 keeps nothing. Once empty, the rectangle stays
        // empty through the remaining steps.
        for (const ControlPeer* in = item.where->parent; in; in = in->parent) {
            const RECT clip = in->FormRect();
            IntersectRect(&r, &r, &clip);
        }
        return r;
    }

    HWND window_;
    std::vector<Item> items_;  // of the last find
};

// Defined after FormObject because it makes one. The parent window is not examined here:
// FormObject checks at each call whether a form stands behind it.
HRESULT FieldObject::get_accParent(IDispatch** out)
{
    if (!out)
        return E_POINTER;
    *out = IsWindow(window_) ? new FormObject(GetParent(window_)) : nullptr;
    return *out ? S_OK : S_FALSE;
}

HRESULT FieldObject::accDoDefaultAction(VARIANT child)
{
    const ControlPeer* peer = Self(child);
    if (!peer)
        return E_INVALIDARG;
    if (!Button(*peer) || !peer->form)
        return DISP_E_MEMBERNOTFOUND;
    // The request is filed under the form's window, not the field's, since RunAccessibleRequests
    // looks the queue up by form.
    Ask(peer->form->window, peer, Request::Press);
    return S_OK;
}

HRESULT FieldObject::accSelect(long flags, VARIANT child)
{
    const ControlPeer* peer = Self(child);
    if (!peer)
        return E_INVALIDARG;
    if (!(flags & SELFLAG_TAKEFOCUS) || !peer->form)
        return DISP_E_MEMBERNOTFOUND;
    Ask(peer->form->window, peer, Request::Focus);
    return S_OK;
}

// A message box: a dialog named by its caption, holding its text and its
// buttons. The buttons are the system's, described here as the system's own
// proxy would (which not every system's proxy does): push buttons named by
// their text without the underlining ampersand, their press a click.
class BoxObject final : public Object {
public:
    // The text is copied into the object, since a reader may hold the object longer than the
    // caller's string lives.
    BoxObject(HWND window, std::wstring text) : window_(window), text_(std::move(text)) {}

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!LoadedCom().createStdAccessibleObject || !IsWindow(window_))
            return S_FALSE;
        return LoadedCom().createStdAccessibleObject(window_, OBJID_WINDOW, __uuidof(IDispatch),
                                               reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        // Child 1 is the text and the buttons follow from 2, so a box with two buttons has three
        // children. Every method of this class counts in this way.
        if (!count)
            return E_POINTER;
        *count = long(1 + Buttons().size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return Known(child) && ChildOf(child) != CHILDID_SELF ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override
    {
        if (out)
            *out = nullptr;
        if (!Known(child))
            return E_INVALIDARG;
        const LONG id = ChildOf(child);
        if (id == CHILDID_SELF)
            return Text(out, WindowText(window_));
        if (id == 1)
            return Text(out, text_);
        std::wstring name = WindowText(Button(id));
        // The name "&Yes" is read as "Yes"; the shortcut is taken from the untouched window text
        // in get_accKeyboardShortcut.
        std::erase(name, L'&');
        return Text(out, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override { return None(child, out); }
    // The box's text, as a reader reads a dialog's text.
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override
    {
        if (ChildOf(child) == CHILDID_SELF)
            return Text(out, text_);
        return None(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override
    {
        if (out)
            *out = nullptr;
        if (!Known(child))
            return E_INVALIDARG;
        const std::wstring name = ChildOf(child) >= 2 ? WindowText(Button(ChildOf(child))) : L"";
        const auto amp = name.find(L'&');
        // The letter after the first ampersand is the shortcut: "&Yes" has it at 0, so the answer
        // is "Alt+Y". A text without an ampersand, or with nothing after it, has no shortcut; the
        // second test keeps the index inside the text.
        if (amp == std::wstring::npos || amp + 1 >= name.size())
            return S_FALSE;
        return Text(out, std::wstring(L"Alt+") + name[amp + 1]);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        if (!Known(child))
            return E_INVALIDARG;
        const LONG id = ChildOf(child);
        SetChild(out, id == CHILDID_SELF ? ROLE_SYSTEM_DIALOG : id == 1 ? ROLE_SYSTEM_STATICTEXT
                                                                        : ROLE_SYSTEM_PUSHBUTTON);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        if (!Known(child))
            return E_INVALIDARG;
        const LONG id = ChildOf(child);
        LONG state = 0;
        if (id == 1)
            state = STATE_SYSTEM_READONLY;
        if (id >= 2) {
            state = STATE_SYSTEM_FOCUSABLE;
            if (GetFocus() == Button(id))
                state |= STATE_SYSTEM_FOCUSED;
            // The two push button styles are 0 for a plain one and 1 for the default one, so this
            // bit tells them apart.
            if (GetWindowLongPtrW(Button(id), GWL_STYLE) & BS_DEFPUSHBUTTON)
                state |= STATE_SYSTEM_DEFAULT;
        }
        SetChild(out, state);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        const auto all = Buttons();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (GetFocus() == all[i]) {
                SetChild(out, LONG(i + 2));
                return S_OK;
            }
        SetEmpty(out);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override
    {
        if (ChildOf(child) >= 2 && Known(child))
            return Text(out, L"Press");
        return None(child, out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        if (!Known(child))
            return E_INVALIDARG;
        RECT r;
        const LONG id = ChildOf(child);
        if (id >= 2) {
            GetWindowRect(Button(id), &r);
        } else {
            // The box's text has no window known here, so child 1 is given the whole client area,
            // as the box itself is.
            GetClientRect(window_, &r);
            MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        }
        return Location(r, left, top, width, height);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override
    {
        if (!out)
            return E_POINTER;
        RECT r;
        GetWindowRect(window_, &r);
        // The window is tested before the rectangle, which GetWindowRect leaves unset for a window
        // that is gone. A point over the box but on no button, the text included, is answered as
        // the box itself.
        if (!IsWindow(window_) || !PtInRect(&r, POINT{x, y})) {
            SetEmpty(out);
            return S_FALSE;
        }
        const auto all = Buttons();
        for (std::size_t i = 0; i < all.size(); ++i) {
            GetWindowRect(all[i], &r);
            if (PtInRect(&r, POINT{x, y})) {
                SetChild(out, LONG(i + 2));
                return S_OK;
            }
        }
        SetChild(out, CHILDID_SELF);
        return S_OK;
    }
    // A click, posted: it arrives as the mouse's would, once the reader's
    // call has returned.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        if (!Known(child))
            return E_INVALIDARG;
        const LONG id = ChildOf(child);
        if (id < 2)
            return DISP_E_MEMBERNOTFOUND;
        // The message has the form in which a button tells its parent of a click: the control's
        // number and BN_CLICKED in wParam, the button's window in lParam.
        PostMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Button(id)), BN_CLICKED), LPARAM(Button(id)));
        return S_OK;
    }

private:
    std::vector<HWND> Buttons() const
    {
        // The child windows are listed in Z order from the top, anew at each call; a box that is
        // gone has none.
        std::vector<HWND> found;
        if (IsWindow(window_))
            for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                found.push_back(child);
        return found;
    }
    HWND Button(LONG id) const
    {
        const auto all = Buttons();
        // Numbers below 2 and beyond the last button give null. With two buttons, 2 is all[0], 3
        // is all[1], and 4 gives null, which makes Known refuse it.
        return id >= 2 && std::size_t(id - 2) < all.size() ? all[std::size_t(id - 2)] : nullptr;
    }
    bool Known(const VARIANT& child) const
    {
        const LONG id = ChildOf(child);
        return IsWindow(window_) && (id == CHILDID_SELF || id == 1 || Button(id));
    }
    HRESULT None(const VARIANT& child, BSTR* out) const
    {
        if (out)
            *out = nullptr;
        // S_FALSE for a valid child that has no such property, an error for a number that names no
        // child.
        return Known(child) ? S_FALSE : E_INVALIDARG;
    }

    HWND window_;
    std::wstring text_;
};

// The object for WM_GETOBJECT of the client area, made by make.
template <typename Make>
LRESULT Answer(WPARAM wParam, LPARAM lParam, Make make)
{
    // The object number is a 32-bit value, -4 for OBJID_CLIENT, and a 64-bit lParam may carry it
    // with or without the sign extended; cutting it to a DWORD first makes both equal. As this
    // test comes first, requests for other parts of the window load no library.
    if (LONG(DWORD(lParam)) != LONG(OBJID_CLIENT) || !LoadedCom().ready)
        return 0;
    IAccessible* object = make();
    // LresultFromObject takes the references it needs, so the maker's is released in either case;
    // after a failure that ends the object. A negative result is an error code, not a handle for
    // the reader, and is turned into 0, which means no object.
    const LRESULT result = LoadedCom().lresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    return result > 0 ? result : 0;
}

} // namespace

LRESULT AccessibleFormObject(HWND form, WPARAM wParam, LPARAM lParam)
{
    return Answer(wParam, lParam, [form] { return new FormObject(form); });
}

LRESULT AccessibleFieldObject(HWND field, WPARAM wParam, LPARAM lParam)
{
    return Answer(wParam, lParam, [field] { return new FieldObject(field); });
}

LRESULT AccessibleBoxObject(HWND box, const std::wstring& text, WPARAM wParam, LPARAM lParam)
{
    return Answer(wParam, lParam, [box, &text] { return new BoxObject(box, text); });
}

void RunAccessibleRequests(HWND form)
{
    const auto found = WaitingRequests().find(form);
    if (found == WaitingRequests().end())
        return;
    // The queue is moved out and its entry erased before anything runs. A press may open a modal
    // loop in which this function is called again, or in which new requests are added; neither
    // then disturbs the loop below or repeats a request.
    std::deque<Waiting> requests = std::move(found->second);
    WaitingRequests().erase(found);
    // The form is checked anew because time has passed since the request was made. If it no longer
    // takes input, the requests taken out are dropped, not kept for later.
    auto* peer = reinterpret_cast<FormPeer*>(GetWindowLongPtrW(form, GWLP_USERDATA));
    // Nothing reaches a window under an open modal box, as no click does.
    if (!peer || peer->window != form || !peer->controls || !TakesInput(form))
        return;
    for (const Waiting& request : requests) {
        // Looked up for each request in turn, not once for all, since running an earlier one may
        // have changed the controls. Only after this may request.peer be dereferenced.
        Control* control = ControlOf(*peer, request.peer);
        if (!control)
            continue;
        if (request.request == Request::Press) {
            if (request.peer->press)
                request.peer->press();
        } else {
            // The form comes to the front first, so that the control receives the focus in the
            // active window.
            SetForegroundWindow(form);
            Guarded([control] { control->SetFocus(); });
        }
    }
}

void ForgetAccessibleRequests(HWND form)
{
    // Windows may give the handle of a destroyed window to a new one, which must not inherit the
    // old requests. Without an entry this does nothing.
    WaitingRequests().erase(form);
}

// Nothing needs preparing here: the objects are made, and the libraries loaded, when a window is
// first asked for one.
void InstallAccessibility() {}

void ReportAsPushButton(Control& control, std::function<void()> press)
{
    // The reading decides how Items lists the control and which role it gets; press is what a
    // queued request later calls. An empty function is allowed and makes the press do nothing.
    ControlPeer& peer = control.Peer();
    peer.reading = ControlPeer::Reading::PushButton;
    peer.press = std::move(press);
}

void ReportAsPushButton(Edit& proxy)
{
    // A reader's press acts as the Enter key in the proxy, so it takes the same path as the
    // keyboard. The function refers to the proxy and is kept in the proxy's own peer.
    ReportAsPushButton(proxy, [&proxy] { proxy.KeyPressed(KeyEnter); });
}

// Both links are needed. Items skips a proxy that has a place and lists its button only on
// reaching a picture marked LeftOut; without that mark the button would be missing from the form.
// The place is a plain pointer, so the picture must live as long as the proxy uses it. The proxy
// also needs an accessibleName to be listed.
void ReportAsPushButton(Edit& proxy, const Control& picture)
{
    ReportAsPushButton(proxy);
    proxy.Peer().place = &picture.Peer();
    picture.Peer().reading = ControlPeer::Reading::LeftOut;
}

// In Active Accessibility a value is a text: a number's is its digits.
void ReportAsNumber(Edit&) {}

// The same mark that a proxied picture gets, but with no proxy pointing to the control, so Items
// finds no button for it and the reader is told of nothing there.
void LeaveOutOfTree(Control& control)
{
    control.Peer().reading = ControlPeer::Reading::LeftOut;
}
