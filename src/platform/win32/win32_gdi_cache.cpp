/*
 * Creates each font and brush on first request and hands back the same handle for the same face,
 * height and weight, or colour, until Clear deletes them all.
 */
#include "platform/win32/win32_gdi_cache.h"

namespace nuv {

HFONT Win32GdiCache::Font(const std::string& face, int heightPx, bool bold) {
    const auto key = std::make_tuple(face, heightPx, bold);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    LOGFONTA font{};
    font.lfHeight = -heightPx;   // negative: the character height, not the cell's
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    // Copies at most LF_FACESIZE-1 characters, truncating longer faces.
    lstrcpynA(font.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT made = ::CreateFontIndirectA(&font);
    // A failed creation is cached too, as a null handle.
    fonts_.emplace(key, made);
    return made;
}

HBRUSH Win32GdiCache::Brush(COLORREF colour) {
    auto found = brushes_.find(colour);
    if (found != brushes_.end()) return found->second;
    HBRUSH made = ::CreateSolidBrush(colour);
    brushes_.emplace(colour, made);
    return made;
}

void Win32GdiCache::Clear() {
    for (auto& [key, font] : fonts_) ::DeleteObject(font);
    for (auto& [key, brush] : brushes_) ::DeleteObject(brush);
    fonts_.clear();
    // Handles given out earlier are deleted now and must not be used again.
    brushes_.clear();
}

}  // namespace nuv
