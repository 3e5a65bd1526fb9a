/*
 * Loads the window's pictures from the executable's resources and draws them scaled to the current
 * dpi. Load tries a bitmap resource first, then raw data that DecodeWithWic turns into a 32-bit
 * DIB section. Only pictures that produced a bitmap enter pictures_, which Draw and the destructor
 * rely on.
 */
#include "platform/win32/win32_artwork.h"

#include <wincodec.h>

#include <algorithm>
#include <cctype>

namespace nuv {

namespace {

// Resources are looked up under the upper-case form of the component name, for example "logo" as
// "LOGO".
std::string ResourceName(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

template <class T>
void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The box a picture of width x height (device pixels) takes inside box.
RECT Placement(const RECT& box, int width, int height, PictureFit fit) {
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    if (fit == PictureFit::TopLeft) return {box.left, box.top, box.left + width, box.top + height};
    // Only ScaleDown shrinks, and only a picture larger than the box; the size check avoids
    // dividing by zero. Example: a 400x100 picture in a 200x100 box gets scale min(0.5, 1.0), so
    // it becomes 200x50 and is placed 25 pixels down.
    if (fit == PictureFit::ScaleDown && (width > boxWidth || height > boxHeight) && width > 0 && height > 0) {
        const double scale = std::min(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height);
        width = static_cast<int>(width * scale);
        height = static_cast<int>(height * scale);
    }
    // Centred. Under any fit other than TopLeft, a picture wider than the box gets a negative
    // offset and overhangs both sides equally.
    const int left = box.left + (boxWidth - width) / 2, top = box.top + (boxHeight - height) / 2;
    return {left, top, left + width, top + height};
}

}  // namespace

HBITMAP DecodeWithWic(const void* data, DWORD size, int& width, int& height) {
    // COM is uninitialised at the end only when this call succeeded, which keeps the calls
    // balanced even when the thread was already initialised.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    HBITMAP bitmap = nullptr;
    UINT w = 0, h = 0;
    void* bits = nullptr;
    // The && chain stops at the first failing step, which leaves the later pointers null for
    // Release. Sides under 0x8000 keep w * h * 4 within a 32-bit UINT: 32767 * 32767 * 4 is
    // 4294705156.
    bool ok = SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
              SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size)) &&
              SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
              SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr,
                                              0.0, WICBitmapPaletteTypeCustom)) &&
              SUCCEEDED(converter->GetSize(&w, &h)) && w > 0 && h > 0 && w < 0x8000 && h < 0x8000;
    if (ok) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = static_cast<LONG>(w);
        info.bmiHeader.biHeight = -static_cast<LONG>(h);   // top-down rows, as WIC gives them
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // Rows are w * 4 bytes, matching the 32-bit BGR format the converter was given; a failed
        // copy discards the bitmap.
        if (bitmap && FAILED(converter->CopyPixels(nullptr, w * 4, w * h * 4, static_cast<BYTE*>(bits)))) {
            ::DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    Release(converter);
    Release(frame);
    Release(decoder);
    Release(stream);
    Release(factory);
    if (SUCCEEDED(com)) ::CoUninitialize();
    // The sizes are written even when decoding failed; Load goes only by the returned bitmap.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return bitmap;
}

Win32Artwork::~Win32Artwork() {
    for (auto& [name, picture] : pictures_) ::DeleteObject(picture.bitmap);
}

void Win32Artwork::Load(const std::string& name) {
    // A name already loaded returns at once. A name that failed is not stored, so it is tried
    // again on the next call.
    if (pictures_.count(name)) return;
    const std::string resource = ResourceName(name);
    HMODULE module = ::GetModuleHandleA(nullptr);
    Picture picture;
    if (::FindResourceA(module, resource.c_str(), MAKEINTRESOURCEA(2) /* RT_BITMAP */)) {
        picture.bitmap = static_cast<HBITMAP>(
            ::LoadImageA(module, resource.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        BITMAP info{};
        if (picture.bitmap && ::GetObjectA(picture.bitmap, sizeof(info), &info)) {
            picture.width = info.bmWidth;
            picture.height = info.bmHeight;
        }
    } else if (HRSRC found = ::FindResourceA(module, resource.c_str(), MAKEINTRESOURCEA(10) /* RT_RCDATA */)) {
        HGLOBAL loaded = ::LoadResource(module, found);
        const void* data = loaded ? ::LockResource(loaded) : nullptr;
        if (data) picture.bitmap = DecodeWithWic(data, ::SizeofResource(module, found), picture.width, picture.height);
    }
    if (picture.bitmap) pictures_.emplace(name, picture);
}

void Win32Artwork::Draw(HDC dc, const RECT& box, const std::string& name, PictureFit fit, int dpi) const {
    auto found = pictures_.find(name);
    if (found == pictures_.end()) return;
    const Picture& picture = found->second;
    // Design pixels are scaled by dpi / 96 with rounding, so 120 pixels at 144 dpi become 180
    // device pixels.
    const RECT to = Placement(box, ::MulDiv(picture.width, dpi, 96), ::MulDiv(picture.height, dpi, 96), fit);
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, picture.bitmap);
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, source, 0, 0, picture.width,
                 picture.height, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

}  // namespace nuv
