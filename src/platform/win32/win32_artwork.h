// The pictures of the window, embedded in the executable as resources named
// after their components: bitmaps, and the logo as JPEG decoded with the
// system's imaging component (WIC). A picture that is missing or cannot be
// decoded is simply not drawn.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "platform/window_view.h"

namespace nuv {

class Win32Artwork {
public:
    Win32Artwork() = default;
    ~Win32Artwork();
    Win32Artwork(const Win32Artwork&) = delete;
    Win32Artwork& operator=(const Win32Artwork&) = delete;

    // Loads the picture of the named component, once.
    void Load(const std::string& name);
    // Draws it into box (device pixels) at dpi, placed as fit says.
    void Draw(HDC dc, const RECT& box, const std::string& name, PictureFit fit, int dpi) const;
    bool Has(const std::string& name) const { return pictures_.count(name) != 0; }

private:
    struct Picture {
        HBITMAP bitmap = nullptr;
        int width = 0, height = 0;   // design pixels
    };
    std::map<std::string, Picture> pictures_;
};

// Decodes an encoded picture (JPEG, PNG, ...) held in memory into a 32-bit
// bitmap with WIC; nullptr when it cannot.
HBITMAP DecodeWithWic(const void* data, DWORD size, int& width, int& height);

}  // namespace nuv
