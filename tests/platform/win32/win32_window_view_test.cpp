// The Windows view's answers to the system: the close sent to the window,
// the query whether the session may end, and the session's end, for a window
// hidden by "/S" and for one on screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "platform/win32/win32_window_view.h"

namespace nuv {
namespace {

// Wine without an X display creates no windows at all; the screen tests
// run these again on their virtual display.
bool WineWithoutDisplay() {
    const bool wine = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine && ::GetEnvironmentVariableA("DISPLAY", nullptr, 0) == 0;
}

#define SKIP_WITHOUT_A_WINDOW(rig)                                                       \
    if (!(rig).window && WineWithoutDisplay()) GTEST_SKIP() << "Wine without a display"

struct ViewRig {
    explicit ViewRig(bool shown, bool systemMenu = false) {
        view.Attach([=] {
            WindowDescription description;
            description.caption = "NUVDravFlasher v2.7.5";
            description.clientWidth = 520;
            description.clientHeight = 221;
            description.shown = shown;
            description.systemMenu = systemMenu;
            return description;
        });
        view.SetInputSink([this](const WindowEvent& event) { input.push_back(event.kind); });
        view.AttachSessionEnd([this] { ++sessionEnds; });
        view.Refresh();
        window = ::FindWindowA("TForm1", "NUVDravFlasher v2.7.5");
    }
    ~ViewRig() {
        view.Close();
        MSG message;   // what the closed window left in the queue
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
    }
    LRESULT Send(UINT message, WPARAM wParam = 0) { return ::SendMessageA(window, message, wParam, 0); }

    Win32WindowView view;
    HWND window = nullptr;
    std::vector<EventKind> input;
    int sessionEnds = 0;
};

TEST(Win32WindowViewTest, AHiddenWindowExistsAndTakesTheSystemsCloseAsACloseRequest) {
    ViewRig hidden(false);
    SKIP_WITHOUT_A_WINDOW(hidden);
    ASSERT_NE(hidden.window, nullptr) << "no window for the system to send to";
    EXPECT_FALSE(::IsWindowVisible(hidden.window));
    EXPECT_FALSE(hidden.view.OnScreen());
    hidden.Send(WM_CLOSE);
    EXPECT_EQ(hidden.input, std::vector<EventKind>{EventKind::CloseRequest});
    EXPECT_TRUE(::IsWindow(hidden.window)) << "the program closes it, not the system";
}

TEST(Win32WindowViewTest, AWindowOnScreenTakesTheCloseOnlyWithItsCloseBox) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "no close box");
        ViewRig shown(true, closeBox);
        SKIP_WITHOUT_A_WINDOW(shown);
        ASSERT_NE(shown.window, nullptr);
        shown.Send(WM_CLOSE);
        EXPECT_EQ(shown.input.size(), closeBox ? 1u : 0u);
    }
}

TEST(Win32WindowViewTest, TheSessionMayEndExceptWhileHeldAndItsEndReachesTheProgram) {
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        ViewRig rig(shown);
        SKIP_WITHOUT_A_WINDOW(rig);
        ASSERT_NE(rig.window, nullptr);
        EXPECT_EQ(rig.Send(WM_QUERYENDSESSION), TRUE);
        rig.view.HoldSessionEnd("Firmware update in progress");
        EXPECT_EQ(rig.Send(WM_QUERYENDSESSION), FALSE);
        rig.view.ReleaseSessionEnd();
        EXPECT_EQ(rig.Send(WM_QUERYENDSESSION), TRUE);

        rig.Send(WM_ENDSESSION, FALSE);   // the end was called off
        EXPECT_EQ(rig.sessionEnds, 0);
        rig.Send(WM_ENDSESSION, TRUE);
        EXPECT_EQ(rig.sessionEnds, 1);
        EXPECT_TRUE(rig.input.empty()) << "handled at once, not queued";
    }
}

}  // namespace
}  // namespace nuv
