/*
 * Keeps one top-level window in step with the WindowDescription that describe_ returns: Refresh
 * creates the window on its first pass, then applies the caption, close box and size through
 * ApplyFrame and the controls through the control set, centring and showing it only the first
 * time. Messages reach the object through WindowProc, which finds it from the pointer stored at
 * WM_NCCREATE, and Handle turns clicks, closes and DPI changes into WindowEvents or redraws.
 * Preview turns key messages aimed at the window or its children into key events. A session-end
 * hold is kept as a reason string and registered whenever a window exists, so a hold taken before
 * creation still applies.
 */
#include "platform/win32/win32_window_view.h"

#include <commctrl.h>
#include <commdlg.h>

#include "platform/win32/win32_dpi.h"

namespace nuv {

namespace {

constexpr char kClassName[] = "TForm1";

// A single, fixed border; the system menu (with the close box) only when asked for.
DWORD FrameStyle(bool systemMenu) {
    return WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN | (systemMenu ? WS_SYSMENU : 0u);
}

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// A class already registered in this module is kept, so a second Create does not fail on
// registration.
void RegisterWindowClass(WNDPROC procedure) {
    HINSTANCE module = ::GetModuleHandleA(nullptr);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof(existing);
    if (::GetClassInfoExA(module, kClassName, &existing)) return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = module;
    windowClass.hIcon = ::LoadIconA(module, "MAINICON");
    windowClass.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kClassName;
    ::RegisterClassExA(&windowClass);
}

}  // namespace

Win32WindowView::~Win32WindowView() { Close(); }

bool Win32WindowView::OnScreen() const { return hwnd_ && ::IsWindowVisible(hwnd_); }

void Win32WindowView::Refresh() {
    // Nothing happens after Close, or before Attach has supplied a description.
    if (closed_ || !describe_) return;
    const WindowDescription description = describe_();
    const bool first = !hwnd_;
    if (first) {
        // A window the system refused is not asked for again at every pass.
        if (refused_) return;
        Create(description);
        // After a failed creation, refused_ makes every later pass return early without asking the
        // system again.
        refused_ = !hwnd_;
    }
    if (!hwnd_) return;
    ApplyFrame(description);
    // A hidden window only listens for the system: nothing of it is drawn.
    if (!description.shown) return;
    // Controls are applied only to a shown window, which is how a hidden window stays without
    // controls.
    controls_.Apply(hwnd_, description, dpi_);
    if (first) {
        // Only the first pass centres and shows the window, so later passes leave a window the
        // user has dragged where it is.
        CentreOnScreen();
        ::ShowWindow(hwnd_, SW_SHOWNORMAL);
        ::SetForegroundWindow(hwnd_);
    }
}

void Win32WindowView::Create(const WindowDescription& description) {
    // The progress class is not a standard control and must be registered before a progress bar is
    // created.
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&classes);
    RegisterWindowClass(&Win32WindowView::WindowProc);
    // The first size is the undpi-scaled design size, and Resize corrects it once the DPI is
    // known; this is passed as the creation parameter so WindowProc can find the view.
    hwnd_ = ::CreateWindowExA(0, kClassName, description.caption.c_str(), FrameStyle(description.systemMenu),
                              CW_USEDEFAULT, CW_USEDEFAULT, description.clientWidth, description.clientHeight,
                              nullptr, nullptr, ::GetModuleHandleA(nullptr), this);
    if (!hwnd_) return;
    dpi_ = WindowDpi(hwnd_);
    frame_ = description;
    // frame_ keeps only the frame: it holds no control list, and so no memo line pointers that are
    // valid only during one render.
    frame_.controls.clear();
    Resize();
    // A hold taken before the window existed is registered now.
    ApplySessionEndHold();
}

void Win32WindowView::ApplyFrame(const WindowDescription& description) {
    if (description.caption != frame_.caption) ::SetWindowTextA(hwnd_, description.caption.c_str());
    // SetWindowLongPtr replaces the whole style, so WS_VISIBLE is put back to keep the visibility
    // as it is, and the new frame is drawn only after SWP_FRAMECHANGED.
    if (description.systemMenu != frame_.systemMenu) {
        ::SetWindowLongPtrA(hwnd_, GWL_STYLE,
                            FrameStyle(description.systemMenu) | (::IsWindowVisible(hwnd_) ? WS_VISIBLE : 0u));
        ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The size is compared before frame_ is overwritten, because Resize reads its size from
    // frame_.
    const bool resized =
        description.clientWidth != frame_.clientWidth || description.clientHeight != frame_.clientHeight;
    frame_ = description;
    frame_.controls.clear();
    if (resized) Resize();
}

// The client area is the design's, scaled to the monitor; the frame around
// it is whatever the system draws.
void Win32WindowView::Resize() {
    // MulDiv scales and rounds: at 144 dpi a 400 by 300 design client becomes 600 by 450.
    RECT outer{0, 0, ::MulDiv(frame_.clientWidth, dpi_, 96), ::MulDiv(frame_.clientHeight, dpi_, 96)};
    AdjustFrameForDpi(outer, FrameStyle(frame_.systemMenu), dpi_);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowView::CentreOnScreen() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    RECT window{};
    if (!::GetMonitorInfoA(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor) ||
        !::GetWindowRect(hwnd_, &window))
        return;
    const RECT& screen = monitor.rcMonitor;
    const int width = window.right - window.left, height = window.bottom - window.top;
    ::SetWindowPos(hwnd_, nullptr, screen.left + (screen.right - screen.left - width) / 2,
                   screen.top + (screen.bottom - screen.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowView::ShowErrorMessage(const std::string& text) {
    // Refresh first, so the box gets the window as its owner once it is on screen and a caption
    // that is current.
    Refresh();
    ::MessageBoxA(OnScreen() ? hwnd_ : nullptr, text.c_str(), frame_.caption.c_str(), MB_OK | MB_ICONERROR);
}

std::optional<std::string> Win32WindowView::ChooseFile(const std::string& filter) {
    std::string filters = filter;   // the dialog wants the pairs separated by zero bytes, ending with two
    for (char& c : filters)
        if (c == '|') c = '\0';
    // "Images|*.bin" becomes "Images\0*.bin\0\0", which ends in the double zero however the string
    // is read.
    filters.append(2, '\0');
    char path[MAX_PATH] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = OnScreen() ? hwnd_ : nullptr;
    dialog.lpstrFilter = filters.c_str();
    dialog.lpstrFile = path;
    // The size counts characters, which for this ANSI buffer equals its byte size; a path that
    // does not fit makes the dialog fail, returning nothing.
    dialog.nMaxFile = sizeof(path);
    // OFN_NOCHANGEDIR keeps the process's current folder from following the folders browsed in the
    // dialog.
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameA(&dialog)) return std::nullopt;
    return std::string(path);
}

void Win32WindowView::Preview(const MSG& message) {
    if (!hwnd_ || !IsKeyMessage(message.message)) return;
    // Key messages for any other window, such as a message box or the file dialog, are left alone.
    if (message.hwnd != hwnd_ && !::IsChild(hwnd_, message.hwnd)) return;
    WindowEvent key;
    key.kind = (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) ? EventKind::KeyDown
                                                                                     : EventKind::KeyUp;
    // For these messages wParam is the virtual-key code.
    key.keyCode = static_cast<int>(message.wParam);
    Send(key);
}

void Win32WindowView::Close() {
    // closed_ is set first, so Refresh, Send and EndSession stop even when no window was ever
    // made.
    closed_ = true;
    if (!hwnd_) return;
    if (!sessionEndHold_.empty()) ::ShutdownBlockReasonDestroy(hwnd_);
    HWND window = hwnd_;
    // hwnd_ is cleared before DestroyWindow, so messages sent during destruction fail WindowProc's
    // check and go to DefWindowProc.
    hwnd_ = nullptr;
    ::DestroyWindow(window);
    controls_.Clear();
}

void Win32WindowView::HoldSessionEnd(const std::string& reason) {
    // A second call replaces the reason and, with a window, registers it again.
    sessionEndHold_ = reason;
    ApplySessionEndHold();
}

void Win32WindowView::ReleaseSessionEnd() {
    if (sessionEndHold_.empty()) return;
    sessionEndHold_.clear();
    if (hwnd_) ::ShutdownBlockReasonDestroy(hwnd_);
}

// Besides naming the program on the shutdown screen, a registered reason is
// what lets a program without a visible window (a "/S" run) refuse the end
// of the session: without one the system would end it regardless.
void Win32WindowView::ApplySessionEndHold() {
    if (!hwnd_ || sessionEndHold_.empty()) return;
    // With -1 as the input length the count includes the terminating zero; on failure a single
    // zero is used, so an empty reason is registered.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, sessionEndHold_.c_str(), -1, nullptr, 0);
    std::wstring reason(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, sessionEndHold_.c_str(), -1, reason.data(), length);
    ::ShutdownBlockReasonCreate(hwnd_, reason.c_str());
}

// The process may be ended as soon as the window returns from the message.
void Win32WindowView::EndSession() {
    if (closed_ || !sessionEnding_) return;
    // A copy runs, so the callback may replace sessionEnding_ while it runs.
    const std::function<void()> ending = sessionEnding_;
    ending();
}

void Win32WindowView::Send(const WindowEvent& event) {
    if (input_ && !closed_) input_(event);
}

LRESULT CALLBACK Win32WindowView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE is the first message that carries the creation parameter; messages sent before
    // it find no view and go to DefWindowProc.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* view = reinterpret_cast<Win32WindowView*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // WM_NCDESTROY is the window's last message; clearing the pointer keeps any later lookup from
    // reaching the view, while this message still uses the pointer already read.
    if (message == WM_NCDESTROY) ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    // hwnd_ is still null while CreateWindowExA runs and null again during Close, so messages in
    // those spans get the default handling.
    if (!view || view->hwnd_ != hwnd) return ::DefWindowProcA(hwnd, message, wParam, lParam);
    return view->Handle(message, wParam, lParam);
}

LRESULT Win32WindowView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            // The title bar's close (box, system menu, Alt+F4, the desktop) acts
            // only while the title bar offers it: never in the middle of a run.
            // A hidden window has no title bar: a close sent to it (taskkill
            // without /F) is the ordinary close request, which waits for a
            // running procedure to end.
            if (frame_.systemMenu || !frame_.shown) Send(WindowEvent{EventKind::CloseRequest, 0, {}, 0});
            // Returning 0 without DefWindowProc keeps the window from being destroyed: a close is
            // only reported, and the program decides.
            return 0;
        case WM_QUERYENDSESSION:
            // FALSE refuses the end of the session for as long as a reason is held.
            return sessionEndHold_.empty() ? TRUE : FALSE;
        case WM_ENDSESSION:
            // A zero wParam means the end of the session was cancelled, so nothing runs.
            if (wParam) EndSession();
            return 0;
        case WM_COMMAND:
            // lParam is the clicked child's handle; handles the control set does not know are
            // ignored.
            if (HIWORD(wParam) == BN_CLICKED && lParam)
                if (const std::string* name = controls_.NameOf(reinterpret_cast<HWND>(lParam)))
                    Send(WindowEvent{EventKind::Click, 0, *name, 0});
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            // When the control set supplies no brush, the default colouring applies.
            if (auto brush = controls_.Colour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
                return reinterpret_cast<LRESULT>(*brush);
            break;
        case WM_DRAWITEM:
            if (controls_.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case kWmDpiChanged: {
            // HIWORD holds the new vertical DPI, and lParam the window rectangle the system
            // suggests for it.
            dpi_ = HIWORD(wParam);
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            controls_.Rescale(dpi_);
            // Refresh reapplies the description at the new DPI.
            Refresh();
            return 0;
        }
        default: break;
    }
    return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

}  // namespace nuv
