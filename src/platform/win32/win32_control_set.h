// The native child controls of the main window, one per described control,
// all direct children of the window (a container's contents are placed at
// the container's position and share its visibility). Each refresh changes
// only what differs from what is on screen.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_artwork.h"
#include "platform/win32/win32_gdi_cache.h"
#include "platform/window_view.h"

namespace nuv {

class Win32ControlSet {
public:
    // Creates the controls on first use, then follows the description.
    void Apply(HWND window, const WindowDescription& description, int dpi);
    // The monitor's DPI changed: every control is placed and lettered anew.
    void Rescale(int dpi);
    // WM_CTLCOLORSTATIC / WM_CTLCOLOREDIT: the brush for one of ours.
    std::optional<HBRUSH> Colour(HDC dc, HWND control);
    // WM_DRAWITEM for the panel, the pictures and the coloured buttons.
    bool Draw(const DRAWITEMSTRUCT& item);
    // The name of the control a WM_COMMAND came from, or nullptr.
    const std::string* NameOf(HWND control) const;
    // Forgets the controls (their window is being destroyed).
    void Clear();

private:
    struct Shown {
        HWND hwnd = nullptr;
        ViewControl last;              // as last applied; its lines pointer is not kept
        std::vector<std::string> lines;
        RECT placed{};                 // where the description puts it, device pixels in the client area
        RECT rect{};                   // where it is: a label without a width is as wide as its text
        bool visible = false;
        bool ownerDrawn = false;
        ViewColour behind;             // the colour a non-opaque label shows
        bool stale = true;             // everything is to be applied at the next refresh
    };

    void Create(HWND window, const ViewControl& control, int id);
    void Update(Shown& shown, const ViewControl& control, bool force);
    void Place(Shown& shown, const ViewControl& control);
    void SetLines(Shown& shown, const std::vector<std::string>& lines);
    Shown* Find(HWND hwnd);
    int Scale(int value) const { return ::MulDiv(value, dpi_, 96); }

    std::vector<Shown> shown_;
    ViewColour windowBackground_{255, 255, 255};
    int dpi_ = 96;
    Win32GdiCache gdi_;
    Win32Artwork art_;
};

}  // namespace nuv
