// The baseline of the Windows start-up benchmark: a bare Win32 window of
// 620 x 428 that shows one picture made in memory and one line of text, and
// ends at its first frame, as the editor's start is ended there.

#include <windows.h>

static HBITMAP picture;

static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, picture);
        BitBlt(dc, 0, 0, 620, 428, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        RECT line{8, 8, 612, 30};
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, L"Varnholt Monster Editor", -1, &line, DT_SINGLELINE);
        EndPaint(window, &ps);
        PostMessageW(window, WM_APP + 1, 0, 0);
        return 0;
    }
    if (message == WM_APP + 1) {
        GdiFlush();
        ExitProcess(0);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, 620, -428, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int y = 0; y < 428; ++y)
        for (int x = 0; x < 620; ++x)
            static_cast<DWORD*>(bits)[y * 620 + x] = RGB(x % 256, y % 256, (x ^ y) % 256);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"Bare";
    RegisterClassW(&wc);
    RECT frame{0, 0, 620, 428};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowW(L"Bare", L"Bare", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}
