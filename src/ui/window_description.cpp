/*
 * Turns the Form1 model into a WindowDescription for the host's view, and wires the view back to
 * the program. Every component except the open dialog is copied field by field, then given design
 * details the model does not hold. The two memos and the progress bar are then bound to live
 * state. The memos point at the program's line logs, and Memo1 takes its font size and colour from
 * the operator messages rather than from its component. Attaching does nothing when the host has
 * no window.
 */
#include "ui/window_description.h"

#include "ui/program.h"
#include "ui/window_control.h"

namespace nuv {

namespace {

ViewColour ToView(Colour colour) { return {colour.r, colour.g, colour.b}; }

// Button and OpenDialog both map to Button; DescribeWindow skips OpenDialog before it gets here.
ViewKind ToView(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::Label: return ViewKind::Label;
        case ComponentKind::Memo: return ViewKind::Memo;
        case ComponentKind::Picture: return ViewKind::Picture;
        case ComponentKind::ProgressBar: return ViewKind::ProgressBar;
        case ComponentKind::Panel: return ViewKind::Panel;
        case ComponentKind::GroupBox: return ViewKind::GroupBox;
        case ComponentKind::Edit: return ViewKind::Edit;
        case ComponentKind::Button:
        case ComponentKind::OpenDialog: break;
    }
    return ViewKind::Button;
}

// Font sizes in points become character heights at 96 dots per inch.
int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

ViewControl Describe(const Component& c) {
    ViewControl v;
    v.name = c.name;
    v.kind = ToView(c.kind);
    v.parent = c.parent;
    v.left = c.left;
    v.top = c.top;
    v.width = c.width;
    v.height = c.height;
    v.visible = c.visible;
    v.enabled = c.enabled;
    v.text = c.caption;
    v.background = ToView(c.colour);
    v.textColour = ToView(c.fontColour);
    v.fontHeight = c.fontHeight;
    v.bold = c.bold;
    v.fontFace = c.fontFace;
    return v;
}

// What the form's design gives beyond the model's fields: the one opaque
// label, how each picture sits in its box, and the trace's scroll bar.
void AddDesignDetails(ViewControl& v) {
    // Every label but Label1 is marked not opaque; non-label controls keep the opaque default.
    if (v.kind == ViewKind::Label) v.opaque = (v.name == "Label1");
    if (v.name == "Image6" || v.name == "Image7") v.fit = PictureFit::Centre;
    if (v.name == "Image8") v.fit = PictureFit::ScaleDown;
    if (v.name == "Memo2") v.scrollBar = true;
}

}  // namespace

WindowDescription DescribeWindow(Program& program) {
    Form1& form = program.form;
    WindowDescription window;
    window.caption = form.caption;
    // The model keeps the outer size; the frame constants are taken off to give the client area.
    window.clientWidth = form.outerWidth - kFrameWidth;
    window.clientHeight = form.outerHeight - kFrameHeight;
    window.systemMenu = form.systemMenu;
    window.shown = form.shown;
    for (Component* c : form.Components()) {
        if (c->kind == ComponentKind::OpenDialog) continue;
        ViewControl v = Describe(*c);
        AddDesignDetails(v);
        window.controls.push_back(std::move(v));
    }
    // This second pass runs after every control is built and overrides the copied fields with live
    // program state; lines are pointers into the logs, not copies.
    for (ViewControl& v : window.controls) {
        if (v.name == "Memo1") {
            v.lines = &program.operatorMessages.lines;
            // At the 8 pt that ResetMessageStyle sets, (8*96+36)/72 = 804/72 gives 11 pixels; the
            // +36 rounds to the nearest pixel.
            v.fontHeight = PointsToPixels(program.operatorMessages.fontSizePt);
            v.textColour = ToView(program.operatorMessages.fontColour);
        } else if (v.name == "Memo2") {
            v.lines = &program.diagnosticTrace.lines;
        } else if (v.name == "ProgressBar1") {
            v.position = form.progressPosition;
        }
    }
    return window;
}

void AttachWindowView(Program& program) {
    WindowView* view = program.host.window;
    if (!view) return;
    // Both callbacks capture program by reference, so the program must outlive the view's use of
    // them.
    view->Attach([&program] { return DescribeWindow(program); });
    // The window is closed first; afterSessionEnd, when set, runs only after that.
    view->AttachSessionEnd([&program] {
        CloseForSessionEnd(program);
        if (program.afterSessionEnd) program.afterSessionEnd();
    });
    // The lambda holds the view pointer, not the program, and passes the filter straight to the
    // view's file chooser.
    program.form.runOpenDialog = [view](const std::string& filter) { return view->ChooseFile(filter); };
}

}  // namespace nuv
