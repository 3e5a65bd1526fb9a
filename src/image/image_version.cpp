/*
 * Turns the chosen version field of an image into its text and into the lines added to the
 * operator messages.
 */
#include "image/image_version.h"

namespace nuv {

std::string ImageVersionText(std::span<const uint8_t> image, FirmwareVersionField field) {
    return TextOf(FirmwareVersionOf(image, field));
}

std::vector<std::string> ImageVersionLines(std::span<const uint8_t> image, FirmwareVersionField field) {
    if (image.empty()) return {};
    return {"", "New Firmware Version: " + ImageVersionText(image, field) + "\n"};
}

}  // namespace nuv
