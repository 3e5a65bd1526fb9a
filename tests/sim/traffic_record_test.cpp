#include "sim/traffic_record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/temp_folder.h"

namespace nuv::sim {
namespace {

// A run of millions of reports must not hold them all in memory: the newest
// stay, in order, and the file receives every one.
TEST(TrafficRecord, KeepsABoundedTailInMemoryAndEverythingInTheFile) {
    testing::TempFolder folder;
    TrafficRecord record(4);
    ASSERT_TRUE(record.WriteTo(folder.Path("traffic.txt")));
    for (uint32_t tick = 0; tick < 101; ++tick) {
        TrafficEntry entry;
        entry.tick = tick;
        record.Add(entry);
        const std::vector<TrafficEntry>& kept = record.Entries();
        ASSERT_LE(kept.size(), 8u);
        ASSERT_GE(kept.size(), std::min<size_t>(tick + 1, 4));
        EXPECT_EQ(kept.back().tick, tick);
        EXPECT_EQ(kept.front().tick + kept.size() - 1, tick) << "the newest, without a gap";
        EXPECT_EQ(record.Dropped() + kept.size(), tick + 1);
    }
    std::ifstream file(folder.Path("traffic.txt"));
    size_t lines = 0;
    for (std::string line; std::getline(file, line);) ++lines;
    EXPECT_EQ(lines, 101u);
}

}  // namespace
}  // namespace nuv::sim
