#include "image/image_layout.h"

#include <algorithm>

namespace nuv {

bool IsFixedPositionSize(int64_t size) {
    return std::find(kFixedPositionSizes.begin(), kFixedPositionSizes.end(), size) !=
           kFixedPositionSizes.end();
}

int64_t ConfiguredImageSize(int32_t specialSizeKb) { return int64_t{specialSizeKb} * 1024; }

ImageKind ImageKindOf(int64_t size, int32_t specialSizeKb) {
    if (size == 0) return ImageKind::Empty;
    if (size == kBlockImageSize) return ImageKind::Block;
    if (IsFixedPositionSize(size)) return ImageKind::FixedPosition;
    if (size >= kLayout126MinSize && size <= kLayout126MaxSize) return ImageKind::Layout126;
    if (size >= kLayout190MinSize && size <= kLayout190MaxSize) return ImageKind::Layout190;
    if (size == ConfiguredImageSize(specialSizeKb)) return ImageKind::ConfiguredSize;
    return ImageKind::Unchecked;
}

}  // namespace nuv
