// The main window on Windows: a top-level window of class "TForm1" with one
// native child per control, following the program's description each time
// the event loop handles events. Clicks, keys (seen first, as the form's key
// preview does) and the title-bar close come back as WindowEvents. Hidden by
// "/S", it is created without controls and never shown, so that the
// system's close (WM_CLOSE, e.g. from taskkill) and session end reach it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/host.h"
#include "platform/win32/win32_control_set.h"
#include "platform/window_view.h"

namespace nuv {

class Win32WindowView : public WindowView {
public:
    using InputSink = std::function<void(const WindowEvent&)>;

    Win32WindowView() = default;
    ~Win32WindowView() override;
    Win32WindowView(const Win32WindowView&) = delete;
    Win32WindowView& operator=(const Win32WindowView&) = delete;

    void Attach(Describe describe) override { describe_ = std::move(describe); }
    void ShowErrorMessage(const std::string& text) override;
    std::optional<std::string> ChooseFile(const std::string& filter) override;
    bool OnScreen() const override;
    void AttachSessionEnd(std::function<void()> ending) override { sessionEnding_ = std::move(ending); }
    void HoldSessionEnd(const std::string& reason) override;
    void ReleaseSessionEnd() override;

    // Where input goes: the event loop queues it for the program.
    void SetInputSink(InputSink sink) { input_ = std::move(sink); }
    // Brings the window up to date with the description (creates it the first time).
    void Refresh();
    // Key preview: a key message for this window or one of its controls is
    // reported before the control gets it.
    void Preview(const MSG& message);
    // The program closed its window: it goes away and is never drawn again.
    void Close();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Create(const WindowDescription& description);
    void ApplyFrame(const WindowDescription& description);
    void Resize();
    void CentreOnScreen();
    void Send(const WindowEvent& event);
    void ApplySessionEndHold();
    void EndSession();

    Describe describe_;
    InputSink input_;
    std::function<void()> sessionEnding_;
    std::string sessionEndHold_;   // the reason shown while the session's end is refused; empty: none
    HWND hwnd_ = nullptr;
    bool closed_ = false;
    bool refused_ = false;   // the system could not create the window
    int dpi_ = 96;
    WindowDescription frame_;   // caption, size and title-bar icons as last shown
    Win32ControlSet controls_;
};

}  // namespace nuv
