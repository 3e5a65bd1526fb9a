// The top-level collections of a HID report descriptor, read as Windows
// lists an interface's collections: one entry per collection item at nesting
// depth 0, in descriptor order, named by its usage page and usage. Nested
// collections (physical, logical, application inside application) belong to
// their top-level collection and are not listed.
//
// The usage that names a collection is the first Usage (else Usage Minimum)
// since the previous main item. A four-byte usage carries its own page;
// a shorter one takes the Usage Page in effect at the collection item.
// Push and Pop of the global state are followed; long items are skipped. A
// descriptor that ends inside an item yields the collections before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nuv {

struct TopLevelCollection {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    bool operator==(const TopLevelCollection&) const = default;
};

std::vector<TopLevelCollection> TopLevelCollections(const uint8_t* descriptor, std::size_t size);

}  // namespace nuv
