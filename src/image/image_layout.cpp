/*
 * Answers size questions: whether a size is one of the seven fixed-position sizes, and the special
 * size widened before multiplying by 1024.
 */
#include "image/image_layout.h"

#include <algorithm>

namespace nuv {

bool IsFixedPositionSize(int64_t size) {
    return std::find(kFixedPositionSizes.begin(), kFixedPositionSizes.end(), size) !=
           kFixedPositionSizes.end();
}

int64_t ConfiguredImageSize(int32_t specialSizeKb) { return int64_t{specialSizeKb} * 1024; }

}  // namespace nuv
