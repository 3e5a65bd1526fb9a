// The device-services record: what the recording services write, and the
// replay that answers from it.
#include "sim/call_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/temp_folder.h"
#include "platform/virtual/virtual_clock.h"
#include "sim/call_record_writer.h"
#include "sim/recording_services.h"
#include "sim/replay_services.h"
#include "sim/simulated_hub.h"

namespace nuv::sim {
namespace {

using Transcript = std::vector<std::string>;

// Every method, the way the program calls it and the ways it fails (a
// two-step read, a bad handle, a removed node), and everything the caller
// sees afterwards: results, out-arguments, buffers and the clock.
Transcript Drive(DeviceServices services, Clock& clock) {
    // One line per observation, each ending in "@" and the clock's tick after it, so two
    // transcripts are equal only when the same results came back at the same times.
    Transcript seen;
    // Each call is a statement of its own: the order of a call's arguments is the compiler's.
    auto note = [&](const std::string& what, auto... values) {
        // Numbers and bools are appended after the label with a space each, bools as 0 or 1; with
        // the record's "7003 +3 hid GetInterfaceSet = 4096", note("set", set) gives "set 4096
        // @7003".
        std::string line = what;
        ((line += " " + std::to_string(values)), ...);
        seen.push_back(line + " @" + std::to_string(clock.TickCount()));
    };
    HidServices& hid = services.hid;
    const DeviceInfoSet set = hid.GetInterfaceSet();
    note("set", set);
    std::string path;
    // The walk stops at the first index EnumInterface refuses, and the error it leaves is noted at
    // the end of the walk.
    for (uint32_t index = 0; hid.EnumInterface(set, index); ++index) {
        uint32_t required = 0;
        // Asks for the size first with no buffer; the record shows this failing with err=122 and
        // reporting 83 bytes as required.
        const bool first = hid.GetInterfaceDetail(set, index, nullptr, 0, required);
        note("detail", first, required, hid.GetLastError());
        // Filled with '#' so any byte the second call leaves unwritten shows up in the transcript.
        std::string buffer(required, '#');
        const bool second = hid.GetInterfaceDetail(set, index, buffer.data(), required, required);
        note("detail " + buffer, second);
        // c_str() stops the copy at the first NUL in the buffer; after the loop, path holds the
        // last interface's path.
        path = buffer.c_str();
    }
    note("end of walk", hid.GetLastError());
    hid.DestroyInterfaceSet(set);
    // The record shows this path with its spaces escaped as %20, returning handle 0 with err=2.
    const DeviceHandle nothing = hid.OpenDevice("no such path");
    note("open nothing", nothing, hid.GetLastError());
    const DeviceHandle handle = hid.OpenDevice(path);
    // Set to 0 so the caps note and the free below see the same value on every run, even if the
    // service does not write it.
    PreparsedData data = 0;
    HidCaps caps;
    const bool preparsed = hid.GetPreparsedData(handle, data);
    const bool capsRead = hid.GetCaps(data, caps);
    note("caps", preparsed, capsRead, caps.usagePage, caps.usage);
    hid.FreePreparsedData(data);
    HidAttributes attributes;
    const bool attributesRead = hid.GetAttributes(handle, attributes);
    note("attributes", attributesRead, attributes.vendorId, attributes.productId, attributes.versionNumber);
    // A 64-byte feature report whose first byte is 0x5A, then 14 text bytes and zeros; the record
    // writes all 64 bytes in hex.
    uint8_t report[64] = {0x5A, 'V', 'a', 'n', 'd', 'r', 'e', 'l', ' ', 'C', 'o', ' ', 'L', 't', 'd'};
    note("set report", hid.SetFeature(handle, report, sizeof report));
    // Only the first byte is set going in; the record shows the answer keeping 0x5A and echoing
    // the text.
    uint8_t answer[64] = {0x5A};
    const bool fetched = hid.GetFeature(handle, answer, sizeof answer);
    // Takes the 14 bytes after the first one, the length of the text in report.
    note("get report " + std::string(reinterpret_cast<char*>(answer + 1), 14), fetched);
    // The device's handle is 4097 in the record, so this writes to 5097, which fails with err=6.
    const bool badHandle = hid.SetFeature(handle + 1000, report, sizeof report);
    note("bad handle", badHandle, hid.GetLastError());

    DeviceTreeServices& tree = services.deviceTree;
    const DeviceInfoSet nodes = tree.GetDeviceSet();
    DeviceInfoData member;
    // Same size-then-fill pattern as the interface walk, over the device tree's nodes.
    for (uint32_t index = 0; tree.EnumDevice(nodes, index, member); ++index) {
        uint32_t required = 0;
        const bool first = tree.GetHardwareIds(nodes, member, nullptr, 0, required);
        const uint32_t error = tree.GetLastError();
        std::vector<uint8_t> ids(required, '#');
        // When the first call reports zero bytes the second is skipped and counts as failed, so no
        // call is made with an empty buffer.
        const bool second = !ids.empty() && tree.GetHardwareIds(nodes, member, ids.data(), required, required);
        // The ids are a NUL-separated list; the record escapes each NUL as %00.
        note("node " + std::string(ids.begin(), ids.end()), member.devInst, first, error, second);
        // The hub's own USB node: its interface goes, and its handles fail.
        if (second && std::string(ids.begin(), ids.end()).rfind("USB\\VID_1EE9", 0) == 0)
            note("remove", tree.RemoveDevice(nodes, member));
    }
    note("end of nodes", tree.GetLastError());
    tree.DestroyDeviceSet(nodes);
    // The handle opened before the removal now fails; the record shows err=1167.
    const bool afterRemoval = hid.SetFeature(handle, report, sizeof report);
    note("write after removal", afterRemoval, hid.GetLastError());
    // Both start at 0 so the notes do not depend on what a failing call leaves; the record shows
    // the rescan as "CmReenumerateDevNode 1 2 1 = 0".
    CmMachine machine = 0;
    DevInst root = 0;
    const uint32_t connect = tree.CmConnectMachine(machine);
    const uint32_t locate = tree.CmLocateRootNode(root, machine);
    const uint32_t reenumerate = tree.CmReenumerateDevNode(root, kCmReenumerateRetryInstallation, machine);
    const uint32_t disconnect = tree.CmDisconnectMachine(machine);
    note("rescan", connect, locate, reenumerate, disconnect);
    // Closed last, after the removal, so the record also shows how a close on a removed device
    // answers.
    hid.CloseDevice(handle);
    return seen;
}

// A hub with a keyboard and one device on a link that takes time, started
// at a tick of its own so that the replay must count from the record's start.
struct HubRig {
    // 7000 is the START tick the replay test checks; enumeration cost 3 and latency 1 appear in
    // the record as "+3" on GetInterfaceSet and "+1" on SetFeature.
    explicit HubRig(uint32_t startTick = 7000) : clock(startTick), hub(clock) {
        hub.AddOtherInterface({});
        hub.AddDevice(DefaultHubConfig(Family::Default));
        hub.SetLatency(1);
        hub.SetEnumerationCost(3);
    }
    VirtualClock clock;
    SimulatedSensorHub hub;
};

// What one recorded run gives: the program's transcript, the file's text and that text parsed.
struct Recorded {
    Transcript seen;
    std::string text;
    CallRecord record;
};

// The inner block ends the writer's life before the file is read, and Finish is never called here,
// so the END line the tests look for relies on that end.
Recorded RecordDrive(testing::TempFolder& folder) {
    HubRig rig;
    std::ostringstream errors;
    Recorded recorded;
    {
        // RecordClock::Virtual makes the START line say virtual-time, and ticks come from the
        // rig's clock.
        CallRecordWriter writer(folder.Path("record.txt"), rig.clock, RecordClock::Virtual, errors);
        writer.Open();
        RecordingServices recording(rig.hub.services(), writer);
        // The recording services pass each call to the hub's services and write it to the record.
        recorded.seen = Drive(recording.services(), rig.clock);
    }
    EXPECT_EQ(errors.str(), "");
    recorded.text = folder.Read("record.txt");
    std::string error;
    EXPECT_TRUE(ParseCallRecord(recorded.text, recorded.record, error)) << error;
    return recorded;
}

// The program sees from the replay exactly what it saw from the device, at the same ticks.
TEST(CallRecord, ReplayGivesBackWhatTheServicesGave) {
    testing::TempFolder folder;
    const Recorded recorded = RecordDrive(folder);
    EXPECT_TRUE(recorded.record.complete);
    EXPECT_EQ(recorded.record.startTick, 7000u);

    // Starts at the record's tick so each transcript line's "@" tick can match the recorded run.
    VirtualClock clock(7000);
    ReplayServices replay(recorded.record, "record.txt", clock);
    // A call that differs from the record throws ReplayDiffers; catching it turns the difference's
    // line into the failure message.
    try {
        EXPECT_EQ(Drive(replay.services(), clock), recorded.seen);
    } catch (const ReplayDiffers& differs) {
        FAIL() << differs.line;
    }
    // Also catches recorded calls the run never made, which throw nothing.
    EXPECT_EQ(replay.replay().Difference(), "");

    // Recording the replay writes the same record.
    VirtualClock again(7000);
    // A fresh replay on its own clock, so the first replay's position in the record does not carry
    // over.
    ReplayServices second(recorded.record, "record.txt", again);
    std::ostringstream errors;
    {
        CallRecordWriter writer(folder.Path("again.txt"), again, RecordClock::Virtual, errors);
        writer.Open();
        RecordingServices recording(second.services(), writer);
        Drive(recording.services(), again);
    }
    // Byte for byte, so ticks, escapes and the END line must all come out as recorded.
    EXPECT_EQ(folder.Read("again.txt"), recorded.text);
}

// The lines a reader meets: reports as the traffic record writes their bytes,
// strings escaped into one word, a failure with its number.
TEST(CallRecord, LinesReadAsDocumented) {
    testing::TempFolder folder;
    const std::string text = RecordDrive(folder).text;
    // Each entry is searched anywhere in the text, so some check only a fragment of a line, such
    // as the "+1" latency before a SetFeature.
    for (const char* line : {
             "; NUVDravFlasher device-services record 1\n",
             "      7000 START virtual-time\n",
             "      7003 +3 hid GetInterfaceSet = 4096\n",   // the enumeration's cost
             " +1 hid SetFeature 4097 64 5A",                  // the link's latency
             " hid GetInterfaceDetail 4096 1 null 0 = 0 83 err=122\n",
             " hid GetInterfaceDetail 4096 1 83 = 1 83 \"\\\\?\\hid#vid_1ee9&pid_5150#",
             " hid OpenDevice \"no%20such%20path\" = 0 err=2\n",
             " hid GetCaps 4098 = 1 0xFF83 0x80\n",
             " hid SetFeature 4097 64 5A 56 61 6E 64 72 65 6C 20 43 6F 20 4C 74 64 00 00",
             " hid GetFeature 4097 64 5A = 1 5A 56 61 6E 64 72 65 6C 20 43 6F 20 4C 74 64 00",
             " hid SetFeature 5097 64 5A",
             " = 0 err=6\n",
             " tree GetHardwareIds 4099 256 4 54 = 1 54 \"USB\\VID_1EE9&PID_5150&REV_0100%00USB\\VID_1EE9&PID_5150%00%00\"\n",
             " tree RemoveDevice 4099 256 4 = 1\n",
             " = 0 err=1167\n",
             " tree CmReenumerateDevNode 1 2 1 = 0\n",
             " END\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
}

// Each call was made at its recorded tick less the time it took, counted from
// the record's START: made then or later, it takes that time; made earlier
// than the tolerance allows, it differs. The replay's clock wraps meanwhile.
TEST(CallRecord, CallsAreMadeNoEarlierThanRecorded) {
    // Ticks are when each call returned: 600 less +200 puts the first call at 400, which is 300
    // after START at 100; the second, with no "+", at 650, is 550 after it.
    const std::string calls = "       600 +200 hid GetInterfaceSet = 3\n       650 hid EnumInterface 3 0 = 1\n";
    const struct {
        const char* name;
        // A START line without virtual-time is a real clock's record, where calls may come up to
        // kRealRecordToleranceMs early.
        const char* start;         // the START line
        uint32_t firstAt;          // when the program makes each call, from the replay's start
        uint32_t secondAt;
        uint32_t firstReturnsAt;
        // In "late" the call comes at 400 instead of 300, so it returns at 600 and 100 ms late is
        // the most seen.
        uint32_t lateness;
        std::string difference;    // after "simulation: REPLAY=r differs at "
    } cases[] = {
        {"on time", "100 START virtual-time", 300, 550, 500, 0, ""},
        {"late", "100 START virtual-time", 400, 650, 600, 100, ""},
        {"1 ms early on a virtual clock", "100 START virtual-time", 299, 0, 0, 0,
         "call 1 (line 2): expected \"hid GetInterfaceSet\" at 300 ms, got it at 299 ms"},
        {"second call early", "100 START virtual-time", 300, 549, 500, 0,
         "call 2 (line 3): expected \"hid EnumInterface 3 0\" at 550 ms, got it at 549 ms"},
        {"early within a real clock's tolerance", "100 START", 300 - kRealRecordToleranceMs, 500, 500, 0, ""},
        {"early past a real clock's tolerance", "100 START", 299 - kRealRecordToleranceMs, 0, 0, 0,
         "call 1 (line 2): expected \"hid GetInterfaceSet\" at 300 ms, got it at " +
             std::to_string(299 - kRealRecordToleranceMs) + " ms"},
    };
    // Keeps 299 - kRealRecordToleranceMs from wrapping below zero in the unsigned fields.
    static_assert(kRealRecordToleranceMs < 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallRecord record;
        std::string error;
        ASSERT_TRUE(ParseCallRecord(std::string(c.start) + "\n" + calls, record, error)) << error;
        // 296 ms before the tick count wraps, so every case's calls fall after the wrap, and only
        // differences from start stay meaningful.
        VirtualClock clock(4294967000u);
        const uint32_t start = clock.TickCount();
        ReplayServices replay(record, "r", clock);
        std::string thrown;
        try {
            clock.Advance(c.firstAt);
            EXPECT_EQ(replay.services().hid.GetInterfaceSet(), 3u);
            // A call made on time or late still takes its recorded 200 ms: made at 300 it returns
            // at 500.
            EXPECT_EQ(clock.TickCount() - start, c.firstReturnsAt);
            // Moves the clock to secondAt after start; unsigned subtraction keeps this right
            // across the wrap, e.g. 50 ms from 500 to 550 in the on-time case.
            clock.Advance(start + c.secondAt - clock.TickCount());
            EXPECT_TRUE(replay.services().hid.EnumInterface(3, 0));
        } catch (const ReplayDiffers& differs) {
            thrown = differs.line;
        }
        // In the early cases the first call throws, so the second is never made and its secondAt
        // of 0 is never used.
        EXPECT_EQ(thrown, c.difference.empty() ? "" : "simulation: REPLAY=r differs at " + c.difference);
        EXPECT_EQ(replay.replay().maxLatenessMs(), c.lateness);
    }
}

// One way a run can differ from the record below, and the difference it must name.
struct DifferenceCase {
    const char* name;
    std::function<void(DeviceServices)> calls;
    std::string line;   // after "simulation: REPLAY=r differs at "
    bool thrown;        // at the call; else found after the run
};

TEST(CallRecord, FirstDifferenceIsNamedWithItsIndex) {
    const std::string text =
        "; comment\n"
        "         0 START\n"
        "         5 hid GetInterfaceSet = 3\n"
        "         5 hid EnumInterface 3 0 = 1\n"
        "         9 hid SetFeature 4 2 5A 01 = 1\n"
        "         9 hid DestroyInterfaceSet 3 =\n"
        "         9 hid GetLastError = 0\n";
    CallRecord record;
    std::string error;
    ASSERT_TRUE(ParseCallRecord(text, record, error)) << error;
    const uint8_t same[2] = {0x5A, 0x01};
    const uint8_t other[2] = {0x5A, 0x02};
    // A thrown difference is reported at the call itself; an unthrown one is found only when
    // Difference is asked after the run.
    const DifferenceCase cases[] = {
        {"another call",
         [](DeviceServices s) {
             s.hid.GetInterfaceSet();
             s.hid.OpenDevice("x");
         },
         "call 2 (line 4): expected \"hid EnumInterface 3 0\", got \"hid OpenDevice \"x\"\"", true},
        {"another request",
         [&](DeviceServices s) {
             s.hid.GetInterfaceSet();
             s.hid.EnumInterface(3, 0);
             s.hid.SetFeature(5, same, 2);
         },
         "call 3 (line 5): expected \"hid SetFeature 4 2 5A 01\", got \"hid SetFeature 5 2 5A 01\"", true},
        {"other bytes",
         [&](DeviceServices s) {
             s.hid.GetInterfaceSet();
             s.hid.EnumInterface(3, 0);
             s.hid.SetFeature(4, other, 2);
         },
         "call 3 (line 5): expected \"hid SetFeature 4 2 5A 01\", got \"hid SetFeature 4 2 5A 02\"", true},
        // A release may come from a destructor: the difference waits for the next call.
        {"another release",
         [&](DeviceServices s) {
             s.hid.GetInterfaceSet();
             s.hid.EnumInterface(3, 0);
             s.hid.SetFeature(4, same, 2);
             s.hid.DestroyInterfaceSet(4);
             s.hid.GetLastError();
         },
         "call 4 (line 6): expected \"hid DestroyInterfaceSet 3\", got \"hid DestroyInterfaceSet 4\"", true},
        {"a release last", [&](DeviceServices s) {
             s.hid.GetInterfaceSet();
             s.hid.EnumInterface(3, 0);
             s.hid.SetFeature(4, same, 2);
             s.hid.DestroyInterfaceSet(4);
         },
         "call 4 (line 6): expected \"hid DestroyInterfaceSet 3\", got \"hid DestroyInterfaceSet 4\"", false},
        {"fewer calls", [](DeviceServices s) { s.hid.GetInterfaceSet(); },
         "call 2 (line 4): expected \"hid EnumInterface 3 0\", got the end of the run", false},
        {"more calls",
         [&](DeviceServices s) {
             s.hid.GetInterfaceSet();
             s.hid.EnumInterface(3, 0);
             s.hid.SetFeature(4, same, 2);
             s.hid.DestroyInterfaceSet(3);
             s.hid.GetLastError();
             // A call past the record's last has no line to name.
             s.deviceTree.GetDeviceSet();
         },
         "call 6: expected the end of the record, got \"tree GetDeviceSet\"", true},
    };
    for (const DifferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh clock and replay per case, so each starts from the record's first call.
        VirtualClock clock;
        ReplayServices replay(record, "r", clock);
        std::string thrown;
        try {
            c.calls(replay.services());
        } catch (const ReplayDiffers& differs) {
            thrown = differs.line;
        }
        const std::string line = "simulation: REPLAY=r differs at " + c.line;
        EXPECT_EQ(thrown, c.thrown ? line : "");
        // Difference names the same line whether or not it was thrown.
        EXPECT_EQ(replay.replay().Difference(), line);
        // Past a thrown difference the device is gone, and nothing throws twice.
        if (c.thrown) {
            // These are the record's own arguments for call 3, and still the call fails rather
            // than answer or throw.
            EXPECT_FALSE(replay.services().hid.SetFeature(4, same, 2));
        }
    }
}

TEST(CallRecord, MalformedRecordIsRefusedWithItsLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 0 ends the file without a START line"},
        {"         5 hid GetLastError = 1\n", "line 1 comes before the START line"},
        {"0 START\nx hid GetLastError = 1\n", "line 2 does not begin with a tick"},
        {"0 START\n5 hid Reboot = 1\n", "line 2 is no call of the device services"},
        {"0 START\n5 hid GetLastError 1\n", "line 2 has no \" = \" before its results"},
        {"0 START\n5 hid GetCaps 7 = 1 0xFF83\n", "line 2 has results that hid GetCaps does not give"},
        {"0 START\n5 hid GetFeature 7 64 5A = 1 5A 1\n", "line 2 has results that hid GetFeature does not give"},
        {"0 START\n5 hid CloseDevice 7 = 1\n", "line 2 has results that hid CloseDevice does not give"},
        {"0 START\n5 tree GetHardwareIds 1 2 3 9 = 1 9 \"A%0\"\n",
         "line 2 has results that tree GetHardwareIds does not give"},
        {"0 START\n5 END\n6 hid GetLastError = 1\n", "line 3 follows the END line"},
        {"0 START\n5 +x hid GetLastError = 1\n", "line 2 has no milliseconds after its \"+\""},
        {"0 START\n5 +05 hid GetLastError = 1\n", "line 2 has no milliseconds after its \"+\""},
        {"2 START\n5 +4 hid GetLastError = 1\n", "line 2 has a call made before the START line"},
    };
    for (const auto& c : cases) {
        CallRecord record;
        std::string error;
        // Both the refusal and the exact wording are checked, so an error naming another line
        // fails.
        EXPECT_FALSE(ParseCallRecord(c.text, record, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Calls cost an append to memory: the file sees nothing until a block is full or the run ends.
TEST(CallRecordWriter, WritesInBlocksAndAtTheEnd) {
    testing::TempFolder folder;
    VirtualClock clock;
    std::ostringstream errors;
    CallRecordWriter writer(folder.Path("r.txt"), clock, RecordClock::Virtual, errors);
    writer.Open();
    // Even after Open and this call, the file stays empty: the START line also waits for a block.
    writer.Add("hid GetLastError = 0");
    writer.WriteOutIfFull();
    EXPECT_EQ(folder.Read("r.txt"), "");
    // About 200 characters per call, so a block fills after a modest number of adds.
    const std::string call = "hid SetFeature 8 64" + std::string(64 * 3, ' ') + " = 1";
    // Ends with the first write-out, whatever the number of calls it took.
    while (folder.Read("r.txt").empty()) {
        writer.Add(call);
        writer.WriteOutIfFull();
    }
    EXPECT_GE(folder.Read("r.txt").size(), CallRecordWriter::kBlockSize);
    writer.Finish();
    // The END line stays last: this add is not written, and the second Finish writes nothing more.
    writer.Add("hid GetLastError = 0");   // after the end: nothing
    writer.Finish();
    CallRecord record;
    std::string error;
    const std::string text = folder.Read("r.txt");
    ASSERT_TRUE(ParseCallRecord(text, record, error)) << error;
    EXPECT_TRUE(record.complete);
    EXPECT_EQ(text.substr(text.size() - 4), "END\n");
    EXPECT_EQ(errors.str(), "");
}

TEST(CallRecordWriter, FileThatCannotBeWrittenCostsOneLine) {
    testing::TempFolder folder;
    std::vector<std::string> paths = {folder.Path("no/such/folder/r.txt")};
#ifdef __linux__
    paths.push_back("/dev/full");   // opens, then every write fails: a full disk
#endif
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        VirtualClock clock;
        std::ostringstream errors;
        CallRecordWriter writer(path, clock, RecordClock::Virtual, errors);
        writer.Open();
        // Enough adds to fill several blocks, so write-outs are tried more than once, yet one
        // error line is allowed.
        for (int i = 0; i < 5000; ++i) {
            writer.WriteOutIfFull();
            writer.Add("hid GetLastError = 0");
        }
        writer.Finish();
        const std::string text = errors.str();
        // The message starts with the path in quotes; what follows the parenthesis is not checked.
        EXPECT_EQ(text.rfind("record: \"" + path + "\" cannot be written (", 0), 0u) << text;
        // Exactly one newline, so later failing writes add nothing to the errors.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_TRUE(writer.failed());
    }
}

}  // namespace
}  // namespace nuv::sim
