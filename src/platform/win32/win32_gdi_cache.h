// Fonts and solid brushes, made once per look and kept until the cache goes.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <tuple>

namespace nuv {

class Win32GdiCache {
public:
    Win32GdiCache() = default;
    ~Win32GdiCache() { Clear(); }
    Win32GdiCache(const Win32GdiCache&) = delete;
    Win32GdiCache& operator=(const Win32GdiCache&) = delete;

    // A font whose characters are heightPx device pixels high.
    HFONT Font(const std::string& face, int heightPx, bool bold);
    HBRUSH Brush(COLORREF colour);
    void Clear();

private:
    std::map<std::tuple<std::string, int, bool>, HFONT> fonts_;
    std::map<COLORREF, HBRUSH> brushes_;
};

}  // namespace nuv
