#include "ui/show_image_version.h"

#include "image/image_version.h"
#include "ui/program.h"

namespace nuv {

void ShowImageVersion(Program& program) {
    const DeviceKind& kind = program.session.deviceKind;
    for (std::string& line : ImageVersionLines(program.imageStream.bytes, kind.FamilyFF89 || kind.FamilyFF52))
        program.operatorMessages.Append(std::move(line));
}

}  // namespace nuv
