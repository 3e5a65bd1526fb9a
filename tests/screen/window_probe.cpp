// Looks at the program's main window from another process, as a person or a
// test tool would: whether it is there, its client size, whether the title
// bar offers the close box, the text of a control, the progress bar, how
// fast it answers a message, and the title bar's close command.
//
//   window_probe wait MS             the window is on screen within MS ms
//   window_probe gone MS             the window is gone within MS ms
//   window_probe client              prints "WIDTH HEIGHT" of the client area
//   window_probe frame               prints "X Y WIDTH HEIGHT" of the whole window on the screen
//   window_probe origin              prints the screen position "X Y" of the client area's top left corner
//   window_probe closebox            prints 1 when the title bar has its close box, else 0
//   window_probe text CLASS TEXT     prints the text of the first control of CLASS whose text begins with TEXT
//   window_probe memo                prints the operator messages (the first multi-line edit)
//   window_probe progress            prints the progress bar's position
//   window_probe centre CLASS TEXT   prints the screen position "X Y" of a control's centre
//   window_probe answer MS           prints the ms the window took to answer a message; fails after MS
//   window_probe close               the title bar's close command (as the close box sends it)
//   window_probe errorbox            prints "owned" or "unowned", then the message of the error box on screen
//   window_probe dismiss             presses OK on the error box
//   window_probe hidden MS           the window exists within MS ms and is not on screen ("/S")
//   window_probe post-close          posts WM_CLOSE to the window, shown or hidden (as taskkill does)
//   window_probe query-end           prints the window's answer to WM_QUERYENDSESSION: 1 the session may end, 0 not
//   window_probe end-session         sends WM_ENDSESSION (the session ends) and waits for the window to handle it
// Exit code 0 when done, 1 when the window or control is not there or does not answer.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Box {
    HWND owner;
    HWND found = nullptr;
};

// A message box: a visible top-level dialog of this desktop whose owner is the
// main window, or, while the main window is not there, one of no owner.
BOOL CALLBACK VisitTopLevel(HWND window, LPARAM context) {
    auto* box = reinterpret_cast<Box*>(context);
    char className[16] = {};
    ::GetClassNameA(window, className, sizeof(className));
    if (std::string(className) != "#32770" || !::IsWindowVisible(window)) return TRUE;
    HWND owner = ::GetWindow(window, GW_OWNER);
    if (box->owner && owner != box->owner) return TRUE;
    box->found = window;
    return FALSE;
}

HWND MessageBoxOf(HWND owner) {
    Box box{owner};
    ::EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(&box));
    return box.found;
}

HWND MainWindow() {
    HWND window = ::FindWindowA("TForm1", nullptr);
    return window && ::IsWindowVisible(window) ? window : nullptr;
}

bool WaitFor(bool present, DWORD ms) {
    const DWORD start = ::GetTickCount();
    while ((MainWindow() != nullptr) != present) {
        if (::GetTickCount() - start > ms) return false;
        ::Sleep(50);
    }
    return true;
}

std::string TextOf(HWND control) {
    DWORD_PTR length = 0;
    if (!::SendMessageTimeoutA(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                          5000, &copied);
    text.resize(copied);
    return text;
}

struct Search {
    std::string className, prefix;
    HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND child, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    char className[64] = {};
    ::GetClassNameA(child, className, sizeof(className));
    if (lstrcmpiA(className, search->className.c_str()) != 0) return TRUE;
    if (search->className == "EDIT" && search->prefix == "*") {
        if (!(::GetWindowLongA(child, GWL_STYLE) & ES_MULTILINE) || !::IsWindowVisible(child)) return TRUE;
    } else if (TextOf(child).rfind(search->prefix, 0) != 0) {
        return TRUE;
    }
    search->found = child;
    return FALSE;
}

HWND Control(HWND window, const std::string& className, const std::string& prefix) {
    Search search{className, prefix};
    ::EnumChildWindows(window, Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int Fail(const char* why) {
    std::fprintf(stderr, "window_probe: %s\n", why);
    return 1;
}

// The messages of the system that reach the window also when "/S" hides it.
// The program may be in one of its plain sleeps: the answer may take seconds.
int HiddenWindowCommand(const std::string& command, const std::string& arg) {
    constexpr UINT kAnswerMs = 10000;
    if (command == "hidden") {
        const DWORD start = ::GetTickCount();
        HWND window = nullptr;
        while (!(window = ::FindWindowA("TForm1", nullptr))) {
            if (::GetTickCount() - start > std::strtoul(arg.c_str(), nullptr, 10)) return Fail("no window");
            ::Sleep(50);
        }
        return ::IsWindowVisible(window) ? Fail("the window is on screen") : 0;
    }
    HWND window = ::FindWindowA("TForm1", nullptr);
    if (!window) return Fail("no window");
    if (command == "post-close") return ::PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : Fail("not posted");
    const bool query = command == "query-end";
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutA(window, query ? WM_QUERYENDSESSION : WM_ENDSESSION, query ? 0 : TRUE, 0, SMTO_NORMAL,
                               kAnswerMs, &answer))
        return Fail("no answer");
    if (query) std::printf("%d\n", answer ? 1 : 0);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) return Fail("no command");
    const std::string command = argv[1];
    const std::string arg1 = argc > 2 ? argv[2] : "", arg2 = argc > 3 ? argv[3] : "";
    if (command == "wait") return WaitFor(true, std::strtoul(arg1.c_str(), nullptr, 10)) ? 0 : Fail("no window");
    if (command == "gone") return WaitFor(false, std::strtoul(arg1.c_str(), nullptr, 10)) ? 0 : Fail("still there");
    if (command == "hidden" || command == "post-close" || command == "query-end" || command == "end-session")
        return HiddenWindowCommand(command, arg1);
    if (command == "errorbox" || command == "dismiss") {
        HWND main = ::FindWindowA("TForm1", nullptr);
        HWND box = main ? MessageBoxOf(main) : nullptr;
        const bool owned = box != nullptr;
        if (!box) box = MessageBoxOf(nullptr);
        if (!box) return Fail("no error box");
        if (command == "dismiss") {
            ::PostMessageA(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        HWND text = nullptr;   // the message, not the icon
        for (HWND s = ::FindWindowExA(box, nullptr, "Static", nullptr); s && !text;
             s = ::FindWindowExA(box, s, "Static", nullptr))
            if (!TextOf(s).empty()) text = s;
        std::printf("%s %s\n", owned ? "owned" : "unowned", text ? TextOf(text).c_str() : "");
        return 0;
    }
    HWND window = MainWindow();
    if (!window) return Fail("no window");
    if (command == "client") {
        RECT client{};
        ::GetClientRect(window, &client);
        std::printf("%ld %ld\n", client.right, client.bottom);
    } else if (command == "frame") {
        RECT frame{};
        ::GetWindowRect(window, &frame);
        std::printf("%ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    } else if (command == "origin") {
        POINT origin{0, 0};
        ::ClientToScreen(window, &origin);
        std::printf("%ld %ld\n", origin.x, origin.y);
    } else if (command == "closebox") {
        std::printf("%d\n", (::GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU) ? 1 : 0);
    } else if (command == "text" || command == "centre" || command == "memo") {
        HWND control = command == "memo" ? Control(window, "EDIT", "*") : Control(window, arg1, arg2);
        if (!control) return Fail("no such control");
        if (command == "centre") {
            RECT rect{};
            ::GetWindowRect(control, &rect);
            std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        } else {
            std::printf("%s\n", TextOf(control).c_str());
        }
    } else if (command == "progress") {
        HWND bar = ::FindWindowExA(window, nullptr, PROGRESS_CLASSA, nullptr);
        DWORD_PTR position = 0;
        if (!bar || !::SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &position))
            return Fail("no progress bar");
        std::printf("%lu\n", static_cast<unsigned long>(position));
    } else if (command == "answer") {
        const DWORD start = ::GetTickCount();
        DWORD_PTR result = 0;
        if (!::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, std::strtoul(arg1.c_str(), nullptr, 10),
                                   &result))
            return Fail("no answer");
        std::printf("%lu\n", static_cast<unsigned long>(::GetTickCount() - start));
    } else if (command == "close") {
        ::PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
        return Fail("unknown command");
    }
    return 0;
}
