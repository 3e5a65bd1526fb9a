/*
 * Records facts about the image just loaded into the run report. NoteLoadedImage replaces the
 * report's image entry with the path, byte count, SHA-256 hex, the version text read from the
 * family's version field, and a layout name. NoteChecksumRow then adds the checksum row number, so
 * it only has an effect after NoteLoadedImage.
 */
#include "ui/image_report.h"

#include "image/image_layout.h"
#include "image/image_version.h"
#include "image/sha256.h"
#include "protocol/family_traits.h"
#include "ui/program.h"

namespace nuv {

namespace {

// Tests run in order and the first match names the layout, so a size matching none of them is
// "other".
std::string LayoutName(int64_t size, int32_t specialSizeKb) {
    if (size == kBlockImageSize) return "1 KB block";
    if (IsFixedPositionSize(size)) return "fixed position";
    if (size >= kLayout126MinSize && size <= kLayout126MaxSize) return "126 KB";
    if (size >= kLayout190MinSize && size <= kLayout190MaxSize) return "190 KB";
    if (size == ConfiguredImageSize(specialSizeKb)) return "special size";
    return "other";
}

}  // namespace

void NoteLoadedImage(Program& program, const std::string& path) {
    const std::vector<uint8_t>& bytes = program.imageStream.bytes;
    ImageFacts facts;
    facts.path = path;
    facts.size = static_cast<int64_t>(bytes.size());
    facts.sha256 = Sha256Hex(bytes);
    facts.versionText = ImageVersionText(bytes, TraitsOfFamily(program.session.deviceKind.family).versionField);
    facts.layout = LayoutName(facts.size, program.settings.SpecialBinSizeKb);
    program.report.image = std::move(facts);
}

void NoteChecksumRow(Program& program, const std::optional<ChecksumRow>& row) {
    // Does nothing when no image has been noted or no row applied.
    if (program.report.image && row) program.report.image->checksumRow = row->number;
}

}  // namespace nuv
