// The record of an update begun and not yet verified: written before the
// flash is first changed, removed only once the image was verified, so that
// a device cut off in between is never taken as up to date by the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "procedures/firmware_images.h"
#include "procedures/firmware_update.h"
#include "procedures/switch_mode.h"
#include "wire/wire_format.h"

namespace nuv {
namespace {

using testing::Bytes;
using testing::DefaultFamilyRun;
using testing::FirmwareImage;
using testing::OldFlash;
using testing::Rule;
using testing::WithVersionCopy;

constexpr size_t kImageSize = 129024;
const std::string kPending = "SOFTWARE\\NUV\\DRAV\\FWVerPending";

// A change of the pending record and how far the run was at that moment.
struct Change {
    std::optional<std::string> value;   // none: removed
    size_t flashChanges;                // erase and program requests the device had taken
    size_t reads;                       // flash reads it had answered
    bool operator==(const Change&) const = default;
};

Bytes UpdatedFlash(const Bytes& image) {
    Bytes flash = OldFlash(image);
    const Bytes written = WithVersionCopy(image);
    std::copy(written.begin() + 0x2000, written.end(), flash.begin() + 0x2000);
    return flash;
}

void PrintTo(const Change& c, std::ostream* out) {
    *out << (c.value ? "\"" + *c.value + "\"" : std::string("removed")) << " after " << c.flashChanges
         << " flash changes and " << c.reads << " reads";
}

struct PendingCase {
    const char* name;
    int32_t switchMode;
    int32_t needErase;
    int32_t retries;                      // PROGRAMFAILRETRY
    const char* fault;                    // a request rule, or none
    bool updatedBefore;                   // the flash already holds the image
    std::optional<std::string> earlier;   // the record an earlier run left
    int exitCode;
    bool writtenFirst;                    // the record is written before any flash change
    bool removedAtTheEnd;                 // the last change removes it, after the last read
    std::optional<std::string> left;      // the record afterwards
};

const PendingCase kCases[] = {
    {"verified update", switch_mode::kNormal, 1, 0, nullptr, false, std::nullopt, 0, true, true, std::nullopt},
    // Written over the old flash, the first attempt fails; the second, on erased flash, is verified.
    {"verified update without erasing", switch_mode::kNormal, 0, 1, nullptr, false, std::nullopt, 0, true, true,
     std::nullopt},
    {"failed update", switch_mode::kNormal, 1, 0, "PROGRAM #3 FAIL", false, std::nullopt, 16, true, false, "OEM-NEW"},
    {"cut off by unplugging", switch_mode::kNormal, 1, 0, "PROGRAM #10 UNPLUG", false, "OEM-OLD", 16, true, false,
     "OEM-NEW"},
    // Reading the image back proves the flash holds it; it writes nothing.
    {"verify-only run that verifies", switch_mode::kVerifyOnly, 1, 0, nullptr, true, "OEM-NEW", 0, false, true,
     std::nullopt},
    {"verify-only run that fails", switch_mode::kVerifyOnly, 1, 0, nullptr, false, "OEM-NEW", 16, false, false,
     "OEM-NEW"},
    // An erased device holds no firmware: the record stays until an update is verified.
    {"erase-only run", switch_mode::kEraseOnly, 1, 0, nullptr, false, std::nullopt, 0, true, false, ""},
};

TEST(PendingUpdateRecord, WrittenBeforeTheFlashChangesAndRemovedOnlyWhenVerified) {
    for (const PendingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Bytes image = FirmwareImage(kImageSize);
        const Bytes flash = c.updatedBefore ? UpdatedFlash(image) : OldFlash(image);
        DefaultFamilyRun run(image, [&](sim::HubConfig& h) {
            if (c.fault) h.faults.requestRules.push_back(Rule(c.fault));
        }, flash);
        run.frame.runtime.SwitchMode = c.switchMode;
        run.frame.settings.NeedErase = c.needErase;
        run.frame.settings.ProgramFailRetry = c.retries;
        MemoryRecordStore& records = run.rig.virtualHost.records;
        if (c.earlier) records.values[kPending] = *c.earlier;
        std::vector<Change> changes;
        records.onChange = [&](const std::string& path, const std::optional<std::string>& value) {
            if (path == kPending)
                changes.push_back({value, run.Count(wire::kEraseBlocks) + run.Count(wire::kProgramPage),
                                   run.Count(wire::kReadFlash)});
        };

        FirmwareUpdate(run.context);

        EXPECT_EQ(run.frame.exitCode, c.exitCode);
        EXPECT_EQ(run.Record("FWVerPending"), c.left);
        ASSERT_EQ(changes.size(), (c.writtenFirst ? 1u : 0u) + (c.removedAtTheEnd ? 1u : 0u))
            << ::testing::PrintToString(changes);
        if (c.writtenFirst) {
            const std::string version = c.switchMode == switch_mode::kEraseOnly ? "" : "OEM-NEW";
            EXPECT_EQ(changes.front().value, version);
            EXPECT_EQ(changes.front().flashChanges, 0u) << "written before the flash first changes";
        }
        if (c.removedAtTheEnd) {
            const Change removed{std::nullopt, run.Count(wire::kEraseBlocks) + run.Count(wire::kProgramPage),
                                 run.Count(wire::kReadFlash)};
            EXPECT_EQ(changes.back(), removed) << "removed after the last read-back";
        }
    }
}

// A store that refuses the record: an update cut off without it would look
// finished to the next run, so nothing is erased or written.
TEST(PendingUpdateRecord, AnUpdateThatCannotBeRecordedLeavesTheFlashAlone) {
    const Bytes image = FirmwareImage(kImageSize);
    const Bytes old = OldFlash(image);
    DefaultFamilyRun run(image, {}, old);
    run.rig.virtualHost.records.failingKeys["SOFTWARE\\NUV\\DRAV"] = true;

    FirmwareUpdate(run.context);

    EXPECT_EQ(run.frame.exitCode, 44);
    EXPECT_EQ(run.flash(), old);
    for (uint8_t opcode : {wire::kEraseBlocks, wire::kLoadPageBuffer, wire::kProgramPage})
        EXPECT_EQ(run.Count(opcode), 0u) << int{opcode};
    const std::string reason = "Cannot write HKEY_LOCAL_MACHINE\\SOFTWARE\\NUV\\DRAV\\FWVerPending - access denied";
    EXPECT_EQ(run.ResultLog(),
              (std::vector<std::string>{reason, "The update was not started: its record could not be written."}));
    EXPECT_NE(run.rig.virtualHost.system.stderrText.find(reason + "\n"), std::string::npos);
}

// A verified image whose record stays: the success stands, and the result
// log says what the next verified update will remove.
TEST(PendingUpdateRecord, ARecordLeftAfterAVerifiedUpdateIsSaidInTheResultLog) {
    const Bytes image = FirmwareImage(kImageSize);
    DefaultFamilyRun run(image);
    run.rig.virtualHost.records.refuseRemovals = true;

    FirmwareUpdate(run.context);

    EXPECT_EQ(run.frame.exitCode, 0);
    const std::string reason = "Cannot remove HKEY_LOCAL_MACHINE\\SOFTWARE\\NUV\\DRAV\\FWVerPending - access denied";
    const std::vector<std::string> log = run.ResultLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], reason);
    EXPECT_EQ(log.back(), "Success");
    EXPECT_NE(run.rig.virtualHost.system.stderrText.find(reason + "\n"), std::string::npos);
    EXPECT_EQ(run.Record("FWVerPending"), "OEM-NEW");
}

}  // namespace
}  // namespace nuv
