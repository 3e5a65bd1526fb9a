// Per-monitor DPI on the systems that have it (Windows 10 1607 and later),
// 96 dots per inch or the screen's on older ones. Looked up at run time so
// the program still starts on Windows 7.
#pragma once

#include <windows.h>

namespace nuv {

constexpr UINT kWmDpiChanged = 0x02E0;   // WM_DPICHANGED

// The DPI of the monitor the window is on.
int WindowDpi(HWND hwnd);

// Grows a client rectangle to the window's outer one for a window of this
// style (no menu) at dpi.
void AdjustFrameForDpi(RECT& rect, DWORD style, int dpi);

}  // namespace nuv
