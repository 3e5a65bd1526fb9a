#include "image/image_version.h"

#include "image/image_fields.h"

namespace nuv {

std::string ImageVersionText(std::span<const uint8_t> image, bool familyFF89OrFF52) {
    return TextOf(familyFF89OrFF52 ? OemVersionField(image) : VersionField(image));
}

std::vector<std::string> ImageVersionLines(std::span<const uint8_t> image, bool familyFF89OrFF52) {
    if (image.empty()) return {};
    return {"", "New Firmware Version: " + ImageVersionText(image, familyFF89OrFF52) + "\n"};
}

}  // namespace nuv
