#pragma once
// Owners of what Windows makes and the program must give back: GDI objects,
// device contexts, icons, kernel handles and windows. Each gives its object
// back as it goes (or as another takes its place); they move, never copy.
// And the one report of a creation that Windows refused.

#include "platform/core/Errors.h"

#include <windows.h>

#include <string>
#include <utility>

// An error of the layer for a call of Windows that failed: what could not
// be done, and the number that GetLastError() gave, as "Could not register
// the form's window class (Windows error 1410)".
[[noreturn]] inline void ThrowSystemFailure(const std::string& what)
{
    const DWORD code = GetLastError();
    throw EPlatformError("Could not " + what + " (Windows error " + std::to_string(code) + ")");
}

template <class Handle, class Free>
class ScopedOwner {
public:
    ScopedOwner() = default;
    explicit ScopedOwner(Handle held) : held_(held) {}
    ~ScopedOwner() { Reset(); }
    ScopedOwner(ScopedOwner&& other) noexcept : held_(other.Release()) {}
    ScopedOwner& operator=(ScopedOwner&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    ScopedOwner(const ScopedOwner&) = delete;
    ScopedOwner& operator=(const ScopedOwner&) = delete;

    Handle Get() const { return held_; }
    explicit operator bool() const { return held_ != Handle{}; }
    Handle Release() { return std::exchange(held_, Handle{}); }
    void Reset(Handle held = Handle{})
    {
        if (const Handle gone = std::exchange(held_, held); gone != Handle{})
            Free{}(gone);
    }

private:
    Handle held_{};
};

struct DeleteGdiObject {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
struct DeleteDeviceContext {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct DestroyIconHandle {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct CloseKernelHandle {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct DestroyWindowHandle {
    void operator()(HWND window) const { DestroyWindow(window); }
};

// A brush, bitmap or font of one's own (CreateSolidBrush, CreateDIBSection,
// CreateFontW...).
template <class Object>
using ScopedGdiObject = ScopedOwner<Object, DeleteGdiObject>;
// A device context made by CreateCompatibleDC.
using ScopedMemoryDC = ScopedOwner<HDC, DeleteDeviceContext>;
using ScopedIcon = ScopedOwner<HICON, DestroyIconHandle>;
// A handle that CloseHandle gives back (a mutex).
using ScopedHandle = ScopedOwner<HANDLE, CloseKernelHandle>;
using ScopedWindow = ScopedOwner<HWND, DestroyWindowHandle>;

// A window's (or, for null, the screen's) device context, from GetDC to
// ReleaseDC.
class ScopedDC {
public:
    explicit ScopedDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ScopedDC()
    {
        if (dc_)
            ReleaseDC(window_, dc_);
    }
    ScopedDC(const ScopedDC&) = delete;
    ScopedDC& operator=(const ScopedDC&) = delete;

    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context until the owner goes, when the
// one that was there before goes back.
class ScopedSelection {
public:
    ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~ScopedSelection()
    {
        if (old_)
            SelectObject(dc_, old_);
    }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Registers a window class, or raises the failure (a class already
// registered, by an earlier guard of this process, is no failure).
inline void RegisterWindowClass(const WNDCLASSEXW& windowClass, const std::string& what)
{
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        ThrowSystemFailure("register " + what);
}
