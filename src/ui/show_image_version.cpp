/*
 * Appends the loaded image's version lines to the operator messages, read from the version field
 * named by the device family's traits.
 */
#include "ui/show_image_version.h"

#include "image/image_version.h"
#include "protocol/family_traits.h"
#include "ui/program.h"

namespace nuv {

void ShowImageVersion(Program& program) {
    const FirmwareVersionField field = TraitsOfFamily(program.session.deviceKind.family).versionField;
    for (std::string& line : ImageVersionLines(program.imageStream.bytes, field))
        program.operatorMessages.Append(std::move(line));
}

}  // namespace nuv
