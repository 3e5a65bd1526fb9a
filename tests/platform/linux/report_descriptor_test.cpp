// The top-level collections read from report descriptors: what Windows lists
// as an interface's collections, whatever the nesting, item sizes and
// malformed tails.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/report_descriptor.h"

namespace nuv {
namespace {

using Bytes = std::vector<uint8_t>;
using Collections = std::vector<TopLevelCollection>;

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A 63-byte feature report: the body of the hub's vendor collections.
const Bytes kFeature63 = {0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0xB1, 0x02};
const Bytes kVendorFF83 = Join({{0x06, 0x83, 0xFF, 0x09, 0x80, 0xA1, 0x01, 0x85, 0x5A}, kFeature63, {0xC0}});
// A sensor collection as hid-sensor-hub sees it: page 0x20, physical collections inside.
const Bytes kSensors = {0x05, 0x20, 0x09, 0x01, 0xA1, 0x01,         // Sensor, application
                        0x09, 0x73, 0xA1, 0x00,                     //   accelerometer, physical
                        0x85, 0x01, 0x0A, 0x09, 0x03, 0xB1, 0x02,   //     a property
                        0xC0,                                       //   end
                        0x09, 0x76, 0xA1, 0x00, 0xC0,               //   gyrometer, physical
                        0xC0};

TEST(TopLevelCollections, ListsOnlyCollectionsAtDepthZeroWithTheirPairs) {
    struct Case {
        std::string name;
        Bytes descriptor;
        Collections expected;
    } cases[] = {
        {"one vendor collection", kVendorFF83, {{0xFF83, 0x80}}},
        {"sensors before the vendor's", Join({kSensors, kVendorFF83}), {{0x0020, 0x01}, {0xFF83, 0x80}}},
        {"several application collections",
         Join({kVendorFF83, {0x06, 0x83, 0xFF, 0x09, 0xDB, 0xA1, 0x01, 0xC0}, {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0}}),
         {{0xFF83, 0x80}, {0xFF83, 0xDB}, {0x0001, 0x06}}},
        {"application inside application is nested",
         {0x06, 0x83, 0xFF, 0x09, 0x80, 0xA1, 0x01, 0x06, 0x83, 0xFF, 0x09, 0xDB, 0xA1, 0x01, 0xC0, 0xC0},
         {{0xFF83, 0x80}}},
        {"four-byte usage carries its page", {0x05, 0x01, 0x0B, 0x80, 0x00, 0x83, 0xFF, 0xA1, 0x01, 0xC0},
         {{0xFF83, 0x80}}},
        {"page set after the usage applies at the collection", {0x09, 0x80, 0x06, 0x83, 0xFF, 0xA1, 0x01, 0xC0},
         {{0xFF83, 0x80}}},
        {"first usage names the collection", {0x06, 0x83, 0xFF, 0x09, 0x80, 0x09, 0x81, 0xA1, 0x01, 0xC0},
         {{0xFF83, 0x80}}},
        {"usage minimum when there is no usage", {0x06, 0x83, 0xFF, 0x19, 0x80, 0x29, 0x82, 0xA1, 0x01, 0xC0},
         {{0xFF83, 0x80}}},
        {"usages are spent by the previous main item",
         {0x06, 0x83, 0xFF, 0x09, 0x80, 0xB1, 0x02, 0xA1, 0x01, 0xC0}, {{0xFF83, 0x00}}},
        {"pop restores the pushed page",
         {0x06, 0x83, 0xFF, 0xA4, 0x05, 0x20, 0xB4, 0x09, 0x80, 0xA1, 0x01, 0xC0}, {{0xFF83, 0x80}}},
        {"pop without push keeps the page", {0x06, 0x83, 0xFF, 0xB4, 0x09, 0x80, 0xA1, 0x01, 0xC0}, {{0xFF83, 0x80}}},
        {"long items are skipped, whatever their bytes",
         Join({{0xFE, 0x03, 0x10, 0xA1, 0x01, 0xC0}, kVendorFF83, {0xFE, 0x00, 0x20}}), {{0xFF83, 0x80}}},
        {"an unmatched end collection stays at depth zero",
         Join({{0xC0, 0xC0}, kVendorFF83, {0xC0}, kVendorFF83}), {{0xFF83, 0x80}, {0xFF83, 0x80}}},
        {"an unclosed collection still counts", {0x06, 0x83, 0xFF, 0x09, 0x80, 0xA1, 0x01}, {{0xFF83, 0x80}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TopLevelCollections(c.descriptor.data(), c.descriptor.size()), c.expected);
    }
}

// A descriptor cut anywhere yields the collections of the items before the cut.
TEST(TopLevelCollections, TruncatedDescriptorYieldsTheCollectionsBeforeTheCut) {
    const Bytes whole = Join({kVendorFF83, {0xFE, 0x04, 0x10, 1, 2, 3, 4}, kSensors});
    const std::size_t sensorsAt = kVendorFF83.size() + 7;
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        Collections expected;
        if (size >= 7) expected.push_back({0xFF83, 0x80});              // past the vendor's collection item
        if (size >= sensorsAt + 6) expected.push_back({0x0020, 0x01});  // past the sensor collection item
        // A copy of exactly that size, so that a read past it is caught.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(TopLevelCollections(cut.data(), cut.size()), expected);
    }
    // Items whose data runs past the end, of each item size.
    for (const Bytes& tail : {Bytes{0x06, 0x83}, Bytes{0x0B, 0x80, 0x00}, Bytes{0xFE, 0x05, 0x10, 1}, Bytes{0xFE, 0x01}}) {
        const Bytes descriptor = Join({kVendorFF83, tail});
        EXPECT_EQ(TopLevelCollections(descriptor.data(), descriptor.size()), (Collections{{0xFF83, 0x80}}));
    }
}

}  // namespace
}  // namespace nuv
