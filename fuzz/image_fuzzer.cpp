// Image classification, the checksum rows and the fields an update reads,
// over images of every size that matters. The input chooses the size (near
// each boundary of the size table, or any), the configured special size,
// the chip class and the connection state, and fills the image; it also
// gives raw positions to the checksum itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <vector>

#include "image/block_headers.h"
#include "image/checksum_choice.h"
#include "image/checksum_rules.h"
#include "image/image_checksum.h"
#include "image/image_fields.h"
#include "image/image_layout.h"
#include "image/image_version.h"

namespace {

using namespace nuv;

constexpr std::array<int64_t, 16> kBoundaries = {0,      1024,   0x2000, 0x3120, 31744,  32768,  54272,  55296,
                                                 56320,  57344,  122880, 129024, 131072, 194560, 196608, 130048};

int64_t ChooseSize(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) return input.ConsumeIntegralInRange<int64_t>(0, 200000);
    return kBoundaries[input.ConsumeIntegralInRange<size_t>(0, kBoundaries.size() - 1)] +
           input.ConsumeIntegralInRange<int64_t>(-2, 2);
}

// The pattern repeated over the image, with the input's last bytes at its end
// (where the checksums of rows 3 and 4 are stored).
std::vector<uint8_t> FillImage(int64_t size, const std::vector<uint8_t>& pattern) {
    std::vector<uint8_t> image(static_cast<size_t>(size < 0 ? 0 : size), 0xFF);
    if (pattern.empty()) return image;
    for (size_t i = 0; i < image.size(); ++i) image[i] = pattern[i % pattern.size()];
    for (size_t i = 0; i < pattern.size() && i < image.size(); ++i) image[image.size() - 1 - i] = pattern[i];
    return image;
}

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

void ExerciseRows(std::span<const uint8_t> image, int32_t specialKb, int32_t chipClass) {
    const int64_t size = static_cast<int64_t>(image.size());
    for (const auto& row : {ChecksumRow1(size), ChecksumRow2(size), ChecksumRow3(size, specialKb),
                            ChecksumRow4(size, chipClass)}) {
        if (!row) continue;
        const bool passes = PassesChecksum(image, *row);
        Check(!passes || (RowHoldsChecksum(*row, size) && ImageChecksum(image, *row) == 0));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int64_t imageSize = ChooseSize(input);
    const auto specialKb = input.ConsumeBool() ? input.ConsumeIntegral<int32_t>()
                                               : input.ConsumeIntegralInRange<int32_t>(0, 200);
    const int32_t chipClass = input.ConsumeIntegralInRange<int32_t>(-1, 4);
    const int32_t connectionState = input.ConsumeIntegralInRange<int32_t>(-1, 2);
    const auto start = input.ConsumeIntegral<int64_t>();
    const auto end = input.ConsumeIntegral<int64_t>();
    const auto high = input.ConsumeIntegral<int64_t>();
    const auto low = input.ConsumeIntegral<int64_t>();
    const bool storedIsSum = input.ConsumeBool();
    const std::vector<uint8_t> image = FillImage(imageSize, input.ConsumeRemainingBytes<uint8_t>());
    const std::span<const uint8_t> bytes(image);

    ConfiguredImageSize(specialKb);
    ImageChecksum(bytes, start, end, high, low, storedIsSum);
    ExerciseRows(bytes, specialKb, chipClass);

    const ChipClassQuery chip = [&] { return chipClass; };
    const ManualLoadOutcome manual = CheckManuallyLoadedImage(bytes, specialKb, true, chip);
    Check(!(manual.checksumError && manual.enableFirmwareStep));
    if (const auto row = StartupChecksumRow(imageSize, specialKb, connectionState, chip))
        Check(PassesStartupChecksum(bytes, specialKb, connectionState, chip) == PassesChecksum(bytes, *row));

    CheckLoadCodeBlock(bytes);
    LoadCodeLengthFits(bytes);
    CheckParameterFile(bytes, input.ConsumeIntegral<uint8_t>());
    VectorMapState(bytes);
    for (const VersionBuffer& field : {PreloadVersionField(bytes), VersionField(bytes), OemVersionField(bytes)})
        Check(TextOf(field).size() <= kOemVersionLength);
    ImageVersionLines(bytes, FirmwareVersionField::OemVersion);
    ImageVersionLines(bytes, FirmwareVersionField::Version);
    std::vector<uint8_t> copy = image;
    FillVersionCopySlot(copy, VersionField(bytes));
    Check(copy.size() == image.size());
    return 0;
}
