/*
 * Keeps one native child window for each control of a WindowDescription, matched by index. Apply
 * creates any missing windows with ids from 100, places each one relative to its container, and
 * pushes only what changed since the look stored in Shown::last. Colour and Draw answer colour and
 * owner-draw requests for those windows from that stored look, using fonts and brushes from gdi_
 * and pictures from art_. Rescale marks every window stale so the next Apply resends everything.
 * Clear drops the windows' records, so the next Apply creates them anew.
 */
#include "platform/win32/win32_control_set.h"

#include <commctrl.h>

#include <algorithm>
#include <map>

namespace nuv {

namespace {

constexpr int kFirstControlId = 100;

COLORREF ToColorRef(ViewColour colour) { return RGB(colour.r, colour.g, colour.b); }

bool IsContainer(ViewKind kind) { return kind == ViewKind::Panel || kind == ViewKind::GroupBox; }

// Buttons are drawn by the system unless their lettering has a colour of its own.
bool OwnerDrawn(const ViewControl& control) {
    switch (control.kind) {
        case ViewKind::Panel:
        case ViewKind::Picture: return true;
        // The style is chosen when the window is created, so a button whose colour changes later
        // keeps the style it was made with.
        case ViewKind::Button: return !(control.textColour == ViewColour{});
        default: return false;
    }
}

struct NativeClass {
    const char* name;
    DWORD style;
    DWORD exStyle;
};

NativeClass NativeClassFor(const ViewControl& control) {
    const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
    switch (control.kind) {
        case ViewKind::Label: return {"STATIC", child | SS_LEFT | SS_NOPREFIX, 0};
        case ViewKind::Memo:
            return {"EDIT", child | WS_BORDER | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                                (control.scrollBar ? WS_VSCROLL : 0u), 0};
        case ViewKind::Picture:
        case ViewKind::Panel: return {"STATIC", child | SS_OWNERDRAW, 0};
        case ViewKind::ProgressBar: return {PROGRESS_CLASSA, child, 0};
        case ViewKind::GroupBox: return {"BUTTON", child | BS_GROUPBOX, 0};
        case ViewKind::Edit: return {"EDIT", child | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE};
        case ViewKind::Button:
            return {"BUTTON", child | WS_TABSTOP | (OwnerDrawn(control) ? BS_OWNERDRAW : BS_PUSHBUTTON), 0};
    }
    // Any kind not listed becomes a plain static window.
    return {"STATIC", child, 0};
}

// The edit control breaks lines only at CR LF; a line that keeps its own
// line feed shows it as the empty line it stands for.
std::string EditText(const std::vector<std::string>& lines, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i) {
        // Example: the lines "a" and "b\nc" from 0 give "a\r\nb\r\nc". From 1 the text starts with
        // "\r\n", so it joins onto the text already shown.
        if (i > 0) text += "\r\n";
        char previous = 0;
        for (char c : lines[i]) {
            if (c == '\n' && previous != '\r') text += '\r';
            text += c;
            previous = c;
        }
    }
    return text;
}

bool SameFont(const ViewControl& a, const ViewControl& b) {
    return a.fontFace == b.fontFace && a.fontHeight == b.fontHeight && a.bold == b.bold;
}

bool SameLook(const ViewControl& a, const ViewControl& b) {
    return a.background == b.background && a.textColour == b.textColour && a.opaque == b.opaque &&
           a.fit == b.fit && a.text == b.text;
}

}  // namespace

void Win32ControlSet::Apply(HWND window, const WindowDescription& description, int dpi) {
    dpi_ = dpi;
    windowBackground_ = description.background;
    struct Placed {
        int left, top;
        bool visible;
        ViewColour colour;
    };
    // A container is known by name only once it has been passed, so a parent must come before its
    // contents. Nested containers add up their offsets.
    std::map<std::string, Placed> containers;
    for (std::size_t i = 0; i < description.controls.size(); ++i) {
        const ViewControl& control = description.controls[i];
        // Controls are matched to windows by their position in the list, so the description must
        // keep its order between calls. A new control takes id 100 plus its index.
        if (i >= shown_.size()) Create(window, control, kFirstControlId + static_cast<int>(i));
        Shown& shown = shown_[i];
        Placed at{control.left, control.top, control.visible, windowBackground_};
        if (auto parent = containers.find(control.parent); parent != containers.end()) {
            at.left += parent->second.left;
            at.top += parent->second.top;
            at.visible = at.visible && parent->second.visible;
            // Visibility follows the parent, and the colour behind the control becomes the
            // parent's background instead of the window's.
            at.colour = parent->second.colour;
        }
        if (IsContainer(control.kind)) containers[control.name] = {at.left, at.top, at.visible, control.background};
        const bool force = shown.stale;
        shown.behind = at.colour;
        const RECT placed{Scale(at.left), Scale(at.top), Scale(at.left + control.width),
                          Scale(at.top + control.height)};
        // A move counts as a forced update, which also re-places and repaints the window.
        const bool moved = !::EqualRect(&placed, &shown.placed);
        shown.placed = placed;
        Update(shown, control, force || moved);
        // SW_SHOWNA shows the window without activating it.
        if (force || shown.visible != at.visible) ::ShowWindow(shown.hwnd, at.visible ? SW_SHOWNA : SW_HIDE);
        shown.visible = at.visible;
    }
}

void Win32ControlSet::Create(HWND window, const ViewControl& control, int id) {
    const NativeClass native = NativeClassFor(control);
    Shown shown;
    shown.hwnd = ::CreateWindowExA(native.exStyle, native.name, "", native.style, 0, 0, 0, 0, window,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleA(nullptr),
                                   nullptr);
    shown.ownerDrawn = OwnerDrawn(control);
    // The range 0..100 matches the clamp that Update applies to positions.
    if (control.kind == ViewKind::ProgressBar) ::SendMessageA(shown.hwnd, PBM_SETRANGE32, 0, 100);
    // A limit of zero lifts the edit control's default text limit, so long logs keep growing.
    if (control.kind == ViewKind::Memo) ::SendMessageA(shown.hwnd, EM_SETLIMITTEXT, 0, 0);
    // Stacked in the order of the description: a later control lies above
    // an earlier one (the alarm panel over the memo), contents above their container.
    ::SetWindowPos(shown.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A picture's resource is loaded when its window is made.
    if (control.kind == ViewKind::Picture) art_.Load(control.name);
    shown_.push_back(std::move(shown));
}

void Win32ControlSet::Update(Shown& shown, const ViewControl& control, bool force) {
    const ViewControl& last = shown.last;
    // Each step below compares with the look last applied and is skipped when nothing changed,
    // unless the update is forced.
    bool repaint = force || !SameLook(last, control);
    if (force || !SameFont(last, control))
        ::SendMessageA(shown.hwnd, WM_SETFONT,
                       reinterpret_cast<WPARAM>(gdi_.Font(control.fontFace, Scale(control.fontHeight), control.bold)),
                       FALSE);
    // A memo's text comes from its lines, never from text.
    if (control.kind != ViewKind::Memo && (force || last.text != control.text))
        ::SetWindowTextA(shown.hwnd, control.text.c_str());
    if (force || last.enabled != control.enabled) {
        ::EnableWindow(shown.hwnd, control.enabled);
        repaint = true;
    }
    if (control.kind == ViewKind::ProgressBar && (force || last.position != control.position))
        ::SendMessageA(shown.hwnd, PBM_SETPOS, static_cast<WPARAM>(std::clamp(control.position, 0, 100)), 0);
    // A change of text, font or width re-places the window, since a label without a width is sized
    // to its text.
    if (force || !SameFont(last, control) || last.text != control.text || last.width != control.width) {
        Place(shown, control);
        repaint = true;
    }
    if (control.lines) SetLines(shown, *control.lines);
    if (repaint) ::InvalidateRect(shown.hwnd, nullptr, TRUE);
    shown.last = control;
    // The stored copy drops lines, so it holds no pointer into the caller's description; SetLines
    // keeps its own copy of the lines instead.
    shown.last.lines = nullptr;
    shown.stale = false;
}

// A label without a width of its own is as wide as its text.
void Win32ControlSet::Place(Shown& shown, const ViewControl& control) {
    RECT rect = shown.placed;
    // The window keeps its placed height. Only the width is measured, in device pixels of the
    // selected font.
    if (control.kind == ViewKind::Label && control.width <= 0) {
        HDC dc = ::GetDC(shown.hwnd);
        HGDIOBJ old = ::SelectObject(dc, gdi_.Font(control.fontFace, Scale(control.fontHeight), control.bold));
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, control.text.c_str(), static_cast<int>(control.text.size()), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(shown.hwnd, dc);
        rect.right = rect.left + extent.cx;
    }
    shown.rect = rect;
    ::MoveWindow(shown.hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// Appended lines are added at the end; anything else replaces the text. The
// last line is scrolled into view.
void Win32ControlSet::SetLines(Shown& shown, const std::vector<std::string>& lines) {
    if (lines == shown.lines) return;
    // Example: old lines "a" and new lines "a", "b" append "\r\nb" at the end. An empty old list,
    // a list that is not longer, or a changed line rewrites all the text.
    const bool appended = !shown.lines.empty() && lines.size() > shown.lines.size() &&
                          std::equal(shown.lines.begin(), shown.lines.end(), lines.begin());
    if (appended) {
        const std::string text = EditText(lines, shown.lines.size());
        const LPARAM end = ::GetWindowTextLengthA(shown.hwnd);
        ::SendMessageA(shown.hwnd, EM_SETSEL, end, end);
        ::SendMessageA(shown.hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    } else {
        ::SetWindowTextA(shown.hwnd, EditText(lines, 0).c_str());
    }
    shown.lines = lines;
    const LPARAM end = ::GetWindowTextLengthA(shown.hwnd);
    ::SendMessageA(shown.hwnd, EM_SETSEL, end, end);
    ::SendMessageA(shown.hwnd, EM_SCROLLCARET, 0, 0);
}

void Win32ControlSet::Rescale(int dpi) {
    dpi_ = dpi;
    // The fonts are dropped and every window is forced, so the next Apply recreates fonts at the
    // new size and re-places each window.
    for (Shown& shown : shown_) shown.stale = true;
    gdi_.Clear();
}

std::optional<HBRUSH> Win32ControlSet::Colour(HDC dc, HWND control) {
    Shown* shown = Find(control);
    if (!shown) return std::nullopt;
    const ViewControl& look = shown->last;
    // Transparent labels and group boxes paint with the colour behind them, taken from their
    // container or the window; other controls use their own background.
    const ViewColour background =
        (look.kind == ViewKind::Label && !look.opaque) || look.kind == ViewKind::GroupBox ? shown->behind
                                                                                          : look.background;
    ::SetTextColor(dc, ToColorRef(look.textColour));
    ::SetBkColor(dc, ToColorRef(background));
    // The brush comes from gdi_, which keeps it. A window not in the set yields no brush.
    return gdi_.Brush(ToColorRef(background));
}

bool Win32ControlSet::Draw(const DRAWITEMSTRUCT& item) {
    Shown* shown = Find(item.hwndItem);
    // Windows not in the set are left to the caller by returning false.
    if (!shown) return false;
    const ViewControl& look = shown->last;
    HDC dc = item.hDC;
    RECT box = item.rcItem;
    HGDIOBJ oldFont = ::SelectObject(dc, gdi_.Font(look.fontFace, Scale(look.fontHeight), look.bold));
    ::SetBkMode(dc, TRANSPARENT);
    switch (look.kind) {
        case ViewKind::Panel:
            ::FillRect(dc, &box, gdi_.Brush(ToColorRef(look.background)));
            ::SetTextColor(dc, ToColorRef(look.textColour));
            ::DrawTextA(dc, look.text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            break;
        case ViewKind::Picture:
            ::FillRect(dc, &box, gdi_.Brush(ToColorRef(shown->behind)));
            art_.Draw(dc, box, look.name, look.fit, dpi_);
            break;
        default: {
            // The default case is an owner-drawn button. A pushed button shifts its text one pixel
            // down and right, a disabled one shows grey text, and a focused one gets a focus
            // rectangle 4 pixels inside its edge.
            const bool pushed = (item.itemState & ODS_SELECTED) != 0;
            const bool disabled = (item.itemState & ODS_DISABLED) != 0;
            ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0u));
            ::SetTextColor(dc, disabled ? ::GetSysColor(COLOR_GRAYTEXT) : ToColorRef(look.textColour));
            if (pushed) ::OffsetRect(&box, 1, 1);
            ::DrawTextA(dc, look.text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (item.itemState & ODS_FOCUS) {
                RECT focus = item.rcItem;
                ::InflateRect(&focus, -4, -4);
                ::DrawFocusRect(dc, &focus);
            }
        }
    }
    ::SelectObject(dc, oldFont);
    return true;
}

const std::string* Win32ControlSet::NameOf(HWND control) const {
    // The pointer points into shown_ and holds only until shown_ grows or is cleared.
    for (const Shown& shown : shown_)
        if (shown.hwnd == control) return &shown.last.name;
    return nullptr;
}

void Win32ControlSet::Clear() {
    shown_.clear();
    gdi_.Clear();
}

// Linear search over every window in the set.
Win32ControlSet::Shown* Win32ControlSet::Find(HWND hwnd) {
    for (Shown& shown : shown_)
        if (shown.hwnd == hwnd) return &shown;
    return nullptr;
}

}  // namespace nuv
