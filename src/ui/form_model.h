// The main window as a model: what is shown, where and when. Handlers change
// the model; renderers draw it and feed input back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/colour.h"

namespace nuv {

enum class ComponentKind { Label, Memo, Picture, ProgressBar, Panel, GroupBox, Edit, Button, OpenDialog };

struct Component {
    std::string name;
    ComponentKind kind = ComponentKind::Label;
    std::string parent;            // empty: the window's client area
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    std::string caption;           // labels, buttons, group boxes, panels; edit text
    Colour colour = colours::kWhite;  // background
    Colour fontColour = colours::kWindowText;
    int fontHeight = 11;           // pixels
    bool bold = false;
    std::string fontFace = "MS Sans Serif";
};

enum TimerId : int { kTimer1 = 1, kTimer2 = 2, kTimer3 = 3, kTimer4 = 4, kTimer5 = 5 };

// A timer as designed. No code changes an interval; whether a timer runs is
// the event loop's to know (EventLoop::TimerRunning).
struct TimerDesign {
    uint32_t intervalMs = 1000;
    bool runsAtStart = false;
};

// OpenDialog1 as a renderer runs it: asks the operator for a file with the
// given filter and returns its full path, or nothing when cancelled.
using OpenFileDialog = std::function<std::optional<std::string>(const std::string& filter)>;

// Model of the window Form1.
struct Form1 {
    Form1();

    std::string caption = "v2.7.5";
    int clientWidth = 520, clientHeight = 230;
    int outerWidth = 0, outerHeight = 0;
    bool systemMenu = true;      // title-bar system menu with its close box
    bool shown = true;           // false under "/S"
    bool closed = false;

    Component Label2, Memo1, Memo2, Image1, Image2, Image3, Image4, ProgressBar1, Panel1, Label1,
        Label1_ErrorMsg, GroupBox1, Edit1, Button1, GroupBox2, Button2, GroupBox3, Button3,
        GroupBox4, Button4, Image5, Button5, Button6, Image6, Image7, Image8,
        OpenDialog1;                 // its caption holds the file filter
    // Memo1 shows the operator messages, Memo2 the diagnostic trace (see app/frame.h).
    int progressPosition = 0;    // ProgressBar1, 0 to 100
    // Set by the renderer (or a test, which so chooses the file); without one
    // the dialog counts as cancelled.
    OpenFileDialog runOpenDialog;

    // Indexed by TimerId; [0] unused. Timer4 runs the start-up sequencer.
    static constexpr TimerDesign timers[6] = {{}, {1000, false}, {500, false}, {1000, false}, {100, true}, {500, false}};

    std::vector<Component*> Components();
    Component* Find(const std::string& name);
};

// Outer size of a window whose client area is given (single border, caption bar).
constexpr int kFrameWidth = 6;
constexpr int kFrameHeight = 29;

}  // namespace nuv
