/*
 * Walks a HID report descriptor item by item. Reader cuts the bytes into short items and steps
 * over long ones. TopLevelCollections hands each item, by its type, to Parser, which keeps the
 * Usage Page with its Push/Pop stack, the first Usage and Usage Minimum since the last main item,
 * and the collection depth. A Collection item met at depth 0 is named from that state and appended
 * to the result. Reading stops at the first item that would run past the end.
 */
#include "platform/linux/report_descriptor.h"

#include <optional>

namespace nuv {

namespace {

// A long item is this byte, a data-size byte and a tag byte, then that many data bytes.
constexpr uint8_t kLongItemPrefix = 0xFE;

enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };

// Tags within their type.
constexpr uint8_t kCollection = 0xA, kEndCollection = 0xC;
constexpr uint8_t kUsagePage = 0x0, kPush = 0xA, kPop = 0xB;
constexpr uint8_t kUsage = 0x0, kUsageMinimum = 0x1;

struct Item {
    uint8_t type = 0;
    uint8_t tag = 0;
    uint8_t size = 0;     // data bytes: 0, 1, 2 or 4
    uint32_t data = 0;    // unsigned, little-endian
};

struct LocalUsage {
    uint32_t value = 0;
    bool extended = false;   // four bytes: the page is in the high half
};

class Reader {
public:
    Reader(const uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    // The next short item; long items are passed over. Nothing at the end or
    // when the descriptor ends inside an item.
    std::optional<Item> Next() {
        while (at_ < size_) {
            const uint8_t prefix = bytes_[at_];
            if (prefix == kLongItemPrefix) {
                if (size_ - at_ < 3) return std::nullopt;
                const std::size_t length = 3u + bytes_[at_ + 1];
                if (size_ - at_ < length) return std::nullopt;
                at_ += length;
                continue;
            }
            Item item;
            // The low two bits code the data size, with 3 meaning four bytes; e.g. prefix 0x05
            // gives size 1, type 1 (global), tag 0: a Usage Page.
            item.size = static_cast<uint8_t>((prefix & 3) == 3 ? 4 : prefix & 3);
            item.type = static_cast<uint8_t>((prefix >> 2) & 3);
            item.tag = static_cast<uint8_t>(prefix >> 4);
            // Here at_ < size_, so this subtraction cannot wrap; an item whose data runs past the
            // end stops the reading.
            if (size_ - at_ - 1 < item.size) return std::nullopt;
            for (uint8_t i = 0; i < item.size; ++i)
                item.data |= static_cast<uint32_t>(bytes_[at_ + 1 + i]) << (8 * i);
            at_ += 1u + item.size;
            return item;
        }
        return std::nullopt;
    }

private:
    const uint8_t* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Parser {
    std::vector<TopLevelCollection> found;
    uint16_t usagePage = 0;
    std::vector<uint16_t> pushed;
    std::optional<LocalUsage> usage, usageMinimum;
    unsigned depth = 0;

    void Global(const Item& item) {
        if (item.tag == kUsagePage) usagePage = static_cast<uint16_t>(item.data);
        if (item.tag == kPush) pushed.push_back(usagePage);
        if (item.tag == kPop && !pushed.empty()) {
            usagePage = pushed.back();
            pushed.pop_back();
        }
    }

    void Local(const Item& item) {
        const LocalUsage value{item.data, item.size == 4};
        // Only the first Usage since the last main item counts; later ones in the same run are
        // ignored.
        if (item.tag == kUsage && !usage) usage = value;
        if (item.tag == kUsageMinimum && !usageMinimum) usageMinimum = value;
    }

    void Main(const Item& item) {
        if (item.tag == kCollection) {
            if (depth == 0) found.push_back(Name());
            ++depth;
        }
        // An End Collection without its collection is ignored, as the depth cannot go below 0.
        if (item.tag == kEndCollection && depth > 0) --depth;
        // Every main item ends the run of local items, Input, Output and Feature as well as the
        // collection ones.
        usage.reset();
        usageMinimum.reset();
    }

    TopLevelCollection Name() const {
        // E.g. 05 01 09 02 A1 01 gives {1, 2}; with 0B 02 00 01 00 as the usage, its four bytes
        // read 0x00010002 and give page 1, usage 2, whatever Usage Page is in effect.
        const std::optional<LocalUsage>& named = usage ? usage : usageMinimum;
        // With neither, the collection gets usage 0 on the current page.
        if (!named) return {usagePage, 0};
        if (named->extended)
            return {static_cast<uint16_t>(named->value >> 16), static_cast<uint16_t>(named->value & 0xFFFF)};
        return {usagePage, static_cast<uint16_t>(named->value & 0xFFFF)};
    }
};

}  // namespace

std::vector<TopLevelCollection> TopLevelCollections(const uint8_t* descriptor, std::size_t size) {
    Parser parser;
    if (descriptor == nullptr) return {};
    Reader reader(descriptor, size);
    while (const std::optional<Item> item = reader.Next()) {
        if (item->type == kMain) parser.Main(*item);
        if (item->type == kGlobal) parser.Global(*item);
        if (item->type == kLocal) parser.Local(*item);
    }
    return parser.found;
}

}  // namespace nuv
