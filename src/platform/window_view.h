// The main window as the host shows it. The program describes what is to be
// seen (the ui builds the description from its window model); a view draws
// it and sends clicks, keys and the title-bar close back through the event
// loop as WindowEvents. A hidden window ("/S") is never drawn but still hears
// the system's close and session end. Headless hosts have no view.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nuv {

struct ViewColour {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const ViewColour&) const = default;
};

enum class ViewKind { Label, Memo, Picture, ProgressBar, Panel, GroupBox, Edit, Button };

// How a picture sits in its box: at its own size from the top left, centred,
// or centred and scaled down proportionally to fit.
enum class PictureFit { TopLeft, Centre, ScaleDown };

// One control. Positions and sizes are design pixels (96 dots per inch),
// relative to the client area of the window or of the parent container.
struct ViewControl {
    std::string name;          // the model's name; clicks come back with it
    ViewKind kind = ViewKind::Label;
    std::string parent;        // a Panel or GroupBox earlier in the list, or empty
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    std::string text;          // caption, or the edit's text
    ViewColour background{255, 255, 255};
    bool opaque = true;        // labels: false lets the container's colour through
    ViewColour textColour{0, 0, 0};
    int fontHeight = 11;       // character height in design pixels
    bool bold = false;
    std::string fontFace = "MS Sans Serif";
    const std::vector<std::string>* lines = nullptr;  // memos: valid during one Render
    bool scrollBar = false;    // memos: a vertical scroll bar
    int position = 0;          // progress bars: 0 to 100
    PictureFit fit = PictureFit::TopLeft;
};

struct WindowDescription {
    std::string caption;
    int clientWidth = 0, clientHeight = 0;   // design pixels
    bool systemMenu = false;   // the title bar's system menu with its close box
    bool shown = true;         // false: the window is never put on screen
    ViewColour background{255, 255, 255};
    std::vector<ViewControl> controls;       // containers before what they hold
};

class WindowView {
public:
    using Describe = std::function<WindowDescription()>;
    virtual ~WindowView() = default;
    // From now on the view shows what describe() returns whenever the program
    // handles window events; the plain sleeps in between leave it frozen.
    virtual void Attach(Describe describe) = 0;
    // The framework's error display for an operator at the screen: a message
    // box, owned by the window once it is on screen, that waits for the operator.
    virtual void ShowErrorMessage(const std::string& text) = 0;
    // The open-file dialog, owned by the window. filter holds pairs of a
    // description and a pattern, separated by "|" ("Images|*.bin|All|*.*").
    // Returns the chosen file's full path, or nothing when cancelled.
    virtual std::optional<std::string> ChooseFile(const std::string& filter) = 0;
    // True while the window is on screen.
    virtual bool OnScreen() const = 0;

    // The end of the user's session reaches the window, shown or hidden.
    // While a reason is held, the view asks the system not to end the
    // session (showing the reason) and refuses when asked; `ending` runs
    // when the session ends all the same or was never refused, before the
    // system ends the process.
    virtual void AttachSessionEnd(std::function<void()> ending) = 0;
    virtual void HoldSessionEnd(const std::string& reason) = 0;
    virtual void ReleaseSessionEnd() = 0;
};

}  // namespace nuv
