/*
 * Looks up newer user32 functions by name at run time and falls back to older calls when they are
 * absent or fail.
 */
#include "platform/win32/win32_dpi.h"

namespace nuv {

namespace {

template <class Function>
Function User32Function(const char* name) {
    // A null result means this user32 lacks the function.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), name)));
}

}  // namespace

int WindowDpi(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    if (auto getDpi = User32Function<GetDpiForWindowFn>("GetDpiForWindow"))
        if (UINT dpi = getDpi(hwnd)) return static_cast<int>(dpi);
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // A zero from GetDpiForWindow also falls back; a non-positive screen value becomes 96.
    return dpi > 0 ? dpi : 96;
}

void AdjustFrameForDpi(RECT& rect, DWORD style, int dpi) {
    using AdjustFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    if (auto adjust = User32Function<AdjustFn>("AdjustWindowRectExForDpi")) {
        if (adjust(&rect, style, FALSE, 0, static_cast<UINT>(dpi))) return;
    }
    ::AdjustWindowRectEx(&rect, style, FALSE, 0);
}

}  // namespace nuv
