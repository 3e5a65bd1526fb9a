/*
 * Tests the double-dash option reader and the run built on it, through EntryRig, which gives
 * RunWithProgramOptions a factory that builds a FakeNativeHost over a temporary folder and
 * captures standard output, standard error and every lock request. Each test checks the exit code
 * and the exact error line. Most also check that no host was made, no lock was taken, or that the
 * folder's Tree is unchanged byte for byte, which shows a refusal comes before any write.
 * Simulated hub descriptions are tested for bad values, size limits, protected or shared targets
 * and hostile paths. The lock tests show that options and descriptions are checked before the lock
 * is asked for.
 */
#include "entry/program_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/outcome_table.h"
#include "app/switches.h"
#include "entry/program_version.h"
#include "platform/temp_folder.h"
#include "platform/virtual/virtual_host.h"

namespace nuv {
namespace {

using testing::TempFolder;

// Each case gives the arguments, whether reading succeeds, and the fields and error it must leave.
// Option names must match exactly: "--simulate" needs "=" and a non-empty file, letter case
// matters, and --virtual-time is refused without --simulate. Slash switches such as /S and
// /Ffw.bin are not refused here.
TEST(ProgramOptions, ReadsTheDoubleDashOptions) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string file;
        bool virtualTime;
        std::string error;
    } cases[] = {
        {{}, true, "", false, ""},
        {{"/S", "--simulate=hub.ini"}, true, "hub.ini", false, ""},
        {{"--simulate=hub.ini", "--virtual-time", "/Ffw.bin"}, true, "hub.ini", true, ""},
        {{"--virtual-time"}, false, "", false, "--virtual-time needs --simulate=FILE"},
        {{"--simulate="}, false, "", false, "Unknown option: --simulate="},
        {{"--simulate"}, false, "", false, "Unknown option: --simulate"},
        {{"--VIRTUAL-TIME"}, false, "", false, "Unknown option: --VIRTUAL-TIME"},
    };
    for (const Case& c : cases) {
        ProgramOptions options;
        std::string error;
        EXPECT_EQ(ReadProgramOptions(c.args, options, error), c.ok);
        // Refused cases expect an empty file and false virtual time, even for "--virtual-time"
        // alone, so a failed read leaves these fields at their defaults.
        EXPECT_EQ(options.simulateFile, c.file);
        EXPECT_EQ(options.virtualTime, c.virtualTime);
        EXPECT_EQ(error, c.error);
    }
}

// FindSwitch returns -1 when a switch is absent. "--s" must not count as /S, and the "/S" inside
// the value of "--simulate=/S.ini" must not count as a switch either.
TEST(ProgramOptions, NoSlashSwitchMatchesThem) {
    VirtualHost host("./", {"--simulate=/S.ini", "--virtual-time", "--s"});
    const Frame frame(host.host);
    for (const char* text : {"/S", "/VF", "/ERASE", "/F"}) {
        SwitchValueBuffer value{};
        EXPECT_EQ(FindSwitch(frame, text, &value), -1) << text;
    }
}

// A native host standing in for the real one: a virtual host on a temporary folder.
// What the entry asked of the host's update lock, and what the lock answers.
struct LockRecord {
    // Held by default. Tests set Busy or Unavailable before Run to drive the entry's other paths.
    UpdateLockState answer = UpdateLockState::Held;
    std::vector<std::vector<std::string>> guarded;   // one entry per lock taken
    // Counts RecoverDevices calls. Only the machine's own run, with no simulated hub and the lock
    // held, is expected to recover devices.
    int recoveries = 0;
};

// Wraps a VirtualHost on the rig's folder. Each LockUpdates call records the guarded paths and
// answers with the rig's chosen state, the name "the lock" and the reason "no rights", which
// appear word for word in the Unavailable message checked at the end of the lock test. OwnFilesOf
// ignores the paths it is given and returns the rig's own list.
struct FakeNativeHost : NativeHost {
    FakeNativeHost(const std::string& folder, std::vector<std::string> args, std::optional<DeviceServices> devices,
                   LockRecord& lock, const OwnFiles& own)
        : virtualHost(folder, std::move(args), devices), lock(lock), own(own) {}
    Host& host() override { return virtualHost.host; }
    UpdateLockResult LockUpdates(const std::vector<std::string>& guarded) override {
        lock.guarded.push_back(guarded);
        return {lock.answer, "the lock", "no rights"};
    }
    void RecoverDevices() override { ++lock.recoveries; }
    OwnFiles OwnFilesOf(const std::vector<std::string>&) const override { return own; }
    VirtualHost virtualHost;
    // Both are references into EntryRig, so the rig must outlive every host its factory makes.
    LockRecord& lock;
    const OwnFiles& own;
};

// One temporary folder per rig. hostsMade counts factory calls, so a value of 0 proves the run
// ended before any host existed. That is how the tests show help, version and every refusal touch
// no device.
struct EntryRig {
    TempFolder folder;
    int hostsMade = 0;
    std::ostringstream output;
    std::ostringstream errors;
    LockRecord lock;
    OwnFiles own;   // what the host keeps for itself

    // Returns the run's exit code. output and errors build up across calls, which is why each test
    // makes a fresh rig per case.
    uint32_t Run(std::vector<std::string> args) {
        return RunWithProgramOptions(
            std::move(args),
            [this](std::vector<std::string> a, std::optional<DeviceServices> devices) {
                ++hostsMade;
                return std::make_unique<FakeNativeHost>(folder.path(), std::move(a), devices, lock, own);
            },
            output, errors);
    }
};

// --help, /? and --version print and end with 0 before any host exists: no
// device, lock or file is touched. A bad option beside them is still refused.
TEST(ProgramOptions, HelpAndVersionPrintAndTouchNothing) {
    struct Case {
        std::vector<std::string> args;
        uint32_t code;
        std::string firstLine;   // of standard output
    } cases[] = {
        {{"--help"}, 0, "NUVDravFlasher " NUV_VERSION_TEXT " - sensor-hub firmware update tool"},
        {{"/S", "/?"}, 0, "NUVDravFlasher " NUV_VERSION_TEXT " - sensor-hub firmware update tool"},
        {{"--version"}, 0, "NUVDravFlasher " NUV_VERSION_TEXT},
        {{"--version", "--simulate=missing.ini"}, 0, "NUVDravFlasher " NUV_VERSION_TEXT},
        {{"--help", "--bogus"}, 2, ""},
    };
    // Cases run in a fresh rig each, so one case's output and lock record cannot leak into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EntryRig rig;
        EXPECT_EQ(rig.Run(c.args), c.code);
        EXPECT_EQ(rig.hostsMade, 0);
        EXPECT_TRUE(rig.lock.guarded.empty());
        const std::string out = rig.output.str();
        // find returns npos when there is no newline, and substr(0, npos) keeps the whole text, so
        // an empty output yields "". That is the --bogus case, which prints nothing to standard
        // output.
        EXPECT_EQ(out.substr(0, out.find('\n')), c.firstLine);
        // Errors are empty exactly when the code is 0. The --bogus case must write there.
        // "--simulate=missing.ini" beside --version must not, because the description is never
        // read.
        EXPECT_EQ(rig.errors.str().empty(), c.code == 0);
    }
}

// The help's exit-code table is the outcome table: every code, with its meaning.
TEST(ProgramOptions, HelpListsEverySwitchAndExitCode) {
    // Help must exit with 0 before its text is searched, or the search below means nothing.
    EntryRig rig;
    ASSERT_EQ(rig.Run({"--help"}), 0u);
    const std::string out = rig.output.str();
    // Each switch must start a help line after a newline and two spaces and be followed by a
    // space, so a mention in running text does not count.
    for (const char* text : {"/S ", "/VF ", "/ERASE ", "/F<file> "})
        EXPECT_NE(out.find(std::string("\n  ") + text), std::string::npos) << text;
    // Each row is the code padded with spaces to five characters, for example 34 becomes "34   ",
    // then the first 20 characters of the situation with backticks removed. Only the start of the
    // row is compared, so the help may wrap longer text freely.
    for (const Outcome& outcome : OutcomeTable()) {
        std::string row = std::to_string(outcome.code);
        row.resize(5, ' ');
        std::string situation(outcome.situation.substr(0, 30));
        std::erase(situation, '`');
        EXPECT_NE(out.find("\n  " + row + situation.substr(0, 20)), std::string::npos) << outcome.code;
    }
}

// The last line on errors, which a virtual-time run leaves to say how it ended.
std::string LastLine(std::string text) {
    // One trailing newline is dropped first, so "a\nb\n" yields "b" and not an empty string. Text
    // with no newline is returned whole.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// The hub's files live in a folder of their own: a *.bin beside the
// executable would be an update image candidate.
TEST(ProgramOptions, VirtualTimeRunEndsAndWritesTheFlashBackUnchanged) {
    // The hub's 0x20000 bytes (131072) are written from a pattern and must read back unchanged
    // after the run. The hub's files lie in sim/, away from the folder the image search scans.
    EntryRig rig;
    rig.folder.MakeFolder("sim");
    std::string flash(0x20000, '\0');
    // Byte i is the low byte of i*7 + i/1024. For example, i = 1025 gives 7175 + 1 = 7176, whose
    // low byte is 8. The pattern shifts every 1024 bytes, so a misplaced block would show.
    for (size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<char>(i * 7 + i / 1024);
    rig.folder.Write("sim/hub.bin", flash);
    const std::string description = rig.folder.Write("sim/hub.ini",
                                                     "[SIMULATION]\nDEVICES=1\nTRAFFIC=traffic.log\n"
                                                     "[DEVICE1]\nFAMILY=DEFAULT\nFLASHFILE=hub.bin\n");
    rig.Run({"/S", "--simulate=" + description, "--virtual-time"});
    // rfind with position 0 only matches at the start, so this checks that the last error line
    // begins with "simulation: ".
    EXPECT_EQ(LastLine(rig.errors.str()).rfind("simulation: ", 0), 0u) << rig.errors.str();
    EXPECT_EQ(rig.hostsMade, 1);
    EXPECT_EQ(rig.folder.Read("sim/hub.bin"), flash);
    // TRAFFIC names a file relative to the description's folder, so the record lands in sim/ and
    // not beside the executable.
    EXPECT_TRUE(rig.folder.Exists("sim/traffic.log"));
}

// A MODE=ABSENT device whose FLASHFILE does not exist is given a new file of FLASHSIZE bytes, here
// 0x400 = 1024, every byte 0xFF.
TEST(ProgramOptions, MissingFlashFileIsWrittenAsErasedFlash) {
    EntryRig rig;
    rig.folder.MakeFolder("sim");
    const std::string description =
        rig.folder.Write("sim/hub.ini", "[DEVICE1]\nFLASHFILE=new.bin\nFLASHSIZE=0x400\nMODE=ABSENT\n");
    rig.Run({"/S", "--simulate=" + description, "--virtual-time"});
    EXPECT_EQ(rig.folder.Read("sim/new.bin"), std::string(0x400, '\xFF'));
}

// Each case must end with the options-refused code, one line naming the quoted description path,
// and no host made. Empty content stands for a path, none.ini, that is never written.
TEST(ProgramOptions, BadOptionOrDescriptionIsRefusedBeforeAnythingElse) {
    struct Case {
        const char* name;
        std::string content;   // empty: no description file at all
        std::string line;      // what the error line says after the file name
    } cases[] = {
        {"missing file", "", "cannot be read"},
        {"bad family", "[DEVICE1]\nFAMILY=FF86\n", "[DEVICE1] FAMILY=FF86 is not one of DEFAULT, FF85, FF89, FF52"},
        {"bad number", "[DEVICE1]\nFAILEVERY=3x\n", "[DEVICE1] FAILEVERY=3x is not a number"},
        {"out of range", "[DEVICE1]\nFAILRATE=101\n", "[DEVICE1] FAILRATE=101 is out of range (0 to 100)"},
        {"flash usage", "[DEVICE1]\nFLASHUSAGE=0xD1\n", "[DEVICE1] FLASHUSAGE=0xD1 is not one of 0xDB, 0xD0, 0xDD"},
        {"unknown key", "[SIMULATION]\nDEVICES=1\n[DEVICE1]\nFAMILLY=FF89\n",
         "[DEVICE1] FAMILLY=FF89 is not a known key"},
        {"uncounted device", "[DEVICE1]\nFAMILY=FF89\n[DEVICE2]\nFAMILY=FF52\n",
         "[DEVICE2] is not counted by [SIMULATION] DEVICES=1"},
        {"second device", "[SIMULATION]\nDEVICES=2\n[DEVICE2]\nIDENTIFICATION=0x89,0x12\n",
         "[DEVICE2] IDENTIFICATION=0x89,0x12 does not hold three bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRig rig;
        const std::string file =
            c.content.empty() ? rig.folder.Path("none.ini") : rig.folder.Write("hub.ini", c.content);
        EXPECT_EQ(rig.Run({"--simulate=" + file, "--virtual-time"}), exit_codes::kOptionsRefused);
        EXPECT_EQ(rig.errors.str(), "Simulated device description \"" + file + "\": " + c.line + "\n");
        EXPECT_EQ(rig.hostsMade, 0);
    }
    {
        EntryRig rig;
        const std::string folder = rig.folder.MakeFolder("hub.ini");
        EXPECT_EQ(rig.Run({"--simulate=" + folder, "--virtual-time"}), exit_codes::kOptionsRefused);
        EXPECT_EQ(rig.errors.str(), "Simulated device description \"" + folder + "\": cannot be read\n");
    }
    {
        // A real-time run meets real signals; scheduled close requests are for virtual time.
        EntryRig rig;
        // CLOSEAT schedules a close request, which the description accepts only with
        // --virtual-time. Here it is refused before any host is made.
        const std::string file = rig.folder.Write("hub.ini", "[SIMULATION]\nCLOSEAT=5000\n");
        EXPECT_EQ(rig.Run({"--simulate=" + file}), exit_codes::kOptionsRefused);
        EXPECT_EQ(rig.errors.str(), "Simulated device description \"" + file +
                                        "\": [SIMULATION] CLOSEAT needs --virtual-time; a real-time run is stopped "
                                        "with a signal\n");
        EXPECT_EQ(rig.hostsMade, 0);
    }
    // An unknown option is reported alone, without the description prefix.
    EntryRig rig;
    EXPECT_EQ(rig.Run({"--bogus"}), exit_codes::kOptionsRefused);
    EXPECT_EQ(rig.errors.str(), "Unknown option: --bogus\n");
    EXPECT_EQ(rig.hostsMade, 0);
}

// A file of gigabytes is refused by its size before it is read, never read
// until the process runs out of memory. The files are sparse: no disk used.
TEST(ProgramOptions, HubFileTooLargeToReadIsRefusedWithItsLimit) {
    // 8 << 30 is 8589934592 bytes, above every limit checked: 4194304 for a description, 131072
    // for a flash file when no FLASHSIZE is given, and 67108864 for a replay record.
    constexpr uintmax_t kEightGigabytes = uintmax_t{8} << 30;
    struct Case {
        const char* name;
        std::string description;
        const char* large;   // the file made large: the description or a file it names
        std::string line;    // after the description's name
    } cases[] = {
        {"description", "[DEVICE1]\n", "hub.ini", "is larger than 4194304 bytes, the most a description may have"},
        {"flash file", "[DEVICE1]\nFLASHFILE=hub.img\n", "hub.img",
         "[DEVICE1] FLASHFILE=hub.img is larger than FLASHSIZE (131072 bytes)"},
        {"record to replay", "[SIMULATION]\nREPLAY=r.txt\n", "r.txt",
         "[SIMULATION] REPLAY=r.txt is larger than 67108864 bytes, the most a record to replay may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRig rig;
        const std::string file = rig.folder.Write("hub.ini", c.description);
        // Opening in append mode creates a missing file without emptying an existing one, so in
        // the description case hub.ini keeps its text before it is enlarged.
        std::ofstream(rig.folder.Path(c.large), std::ios::app).close();   // made if it is not there
        // Growing the file this way leaves the new part as a hole, so the test needs no disk
        // space. The size alone must cause the refusal.
        std::filesystem::resize_file(rig.folder.Path(c.large), kEightGigabytes);
        EXPECT_EQ(rig.Run({"/S", "--simulate=" + file, "--virtual-time"}), exit_codes::kOptionsRefused);
        EXPECT_EQ(rig.errors.str(), "Simulated device description \"" + file + "\": " + c.line + "\n");
        EXPECT_EQ(rig.hostsMade, 0);
    }
}

// Every file and folder below root, with the files' bytes.
std::map<std::string, std::string> Tree(const std::string& root) {
    // Maps each path to its bytes, or to "<folder>" for a folder. Comparing two Trees catches any
    // file or folder that was added, removed or changed.
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::ifstream in(entry.path(), std::ios::binary);
        tree[entry.path().string()] =
            entry.is_directory() ? "<folder>" : std::string(std::istreambuf_iterator<char>(in), {});
    }
    return tree;
}

// The executable's folder holds what a description must never overwrite; the
// description lies in sim/ below it.
struct HostileRig : EntryRig {
    // These entries stand for the configuration file, an update image, a board folder with its
    // image, and a subfolder and a plain file in sim/ that the path cases aim at.
    HostileRig() {
        folder.Write("DRAV.ini", "[OPTION]\n");
        folder.Write("fw.bin", "image");
        folder.MakeFolder("Old_PCB");
        folder.Write("Old_PCB/board.bin", "board");
        folder.MakeFolder("sim/sub");
        folder.Write("sim/plain.txt", "text");
    }
    // Refused with exit code 2 and the one line, and not a byte written anywhere.
    void ExpectRefused(const std::string& content, const std::string& line) {
        // The Tree is taken after the description is written, so the only thing the comparison can
        // catch is a write made by the run itself.
        const std::string file = folder.Write("sim/hub.ini", content);
        const auto before = Tree(folder.path());
        EXPECT_EQ(Run({"/S", "--simulate=" + file, "--virtual-time"}), exit_codes::kOptionsRefused);
        EXPECT_EQ(errors.str(), "Simulated device description \"" + file + "\": " + line + "\n");
        EXPECT_EQ(Tree(folder.path()), before);
    }
};

TEST(ProgramOptions, HostileDescriptionIsRefusedAndWritesNothing) {
    // Shared ending of every malformed-section line. The section name must match [SIMULATION],
    // [DEVICEn] or [DEVICEn.UNITk] exactly: no spaces, no lower case, no leading zero and no
    // trailing text.
    const std::string sectionForms = " is not a section of a description ([SIMULATION], [DEVICEn] or [DEVICEn.UNITk])";
    // Paths are resolved before comparison, so "./sub/../a.img" is a.img. Names that do not exist
    // yet, such as Old_PCB/NEW.BIN or New_PCB/t.bin, still count as image candidates. Memory caps
    // add up across devices and dock units: 5 × 15728640 = 78643200, and 100 × (1048576 + 8192) =
    // 105676800, where 8192 is the RAMSIZE used when none is given. In the binary case the NUL
    // byte is at offset 22, right after the two 10- and 12-byte lines.
    struct Case {
        const char* name;
        std::string content;
        std::string line;
    } cases[] = {
        {"itself", "[DEVICE1]\nFLASHFILE=hub.ini\n", "[DEVICE1] FLASHFILE=hub.ini is the description itself"},
        {"configuration", "[DEVICE1]\nFLASHFILE=../DRAV.ini\n",
         "[DEVICE1] FLASHFILE=../DRAV.ini is the configuration file"},
        {"candidate", "[DEVICE1]\nFLASHFILE=../fw.bin\n", "[DEVICE1] FLASHFILE=../fw.bin is an update image candidate"},
        {"future candidate", "[DEVICE1]\nFLASHFILE=../Old_PCB/NEW.BIN\n",
         "[DEVICE1] FLASHFILE=../Old_PCB/NEW.BIN is an update image candidate"},
        {"board folder not made yet", "[SIMULATION]\nTRAFFIC=../New_PCB/t.bin\n",
         "[SIMULATION] TRAFFIC=../New_PCB/t.bin is an update image candidate"},
        {"trace file", "[SIMULATION]\nTRAFFIC=../Mesaage.log\n",
         "[SIMULATION] TRAFFIC=../Mesaage.log is a file the program writes itself"},
        {"result log", "[DEVICE1]\nFLASHFILE=../NUVDRAVlog20260101120000.txt\n",
         "[DEVICE1] FLASHFILE=../NUVDRAVlog20260101120000.txt is a file the program writes itself"},
        {"read-back dump", "[DEVICE1]\nFLASHFILE=../flashbin.000\n",
         "[DEVICE1] FLASHFILE=../flashbin.000 is a file the program writes itself"},
        {"two devices", "[SIMULATION]\nDEVICES=2\n[DEVICE1]\nFLASHFILE=a.img\n[DEVICE2]\nFLASHFILE=./sub/../a.img\n",
         "[DEVICE2] FLASHFILE=./sub/../a.img is named by [DEVICE1] FLASHFILE as well"},
        {"unit and device", "[DEVICE1]\nFLASHFILE=a.img\nDOCKUNITS=2\n[DEVICE1.UNIT2]\nFLASHFILE=a.img\n",
         "[DEVICE1.UNIT2] FLASHFILE=a.img is named by [DEVICE1] FLASHFILE as well"},
        {"traffic and flash", "[SIMULATION]\nTRAFFIC=a.img\n[DEVICE1]\nFLASHFILE=a.img\n",
         "[DEVICE1] FLASHFILE=a.img is named by [SIMULATION] TRAFFIC as well"},
        {"missing folder", "[DEVICE1]\nFLASHFILE=none/a.img\n",
         "[DEVICE1] FLASHFILE=none/a.img lies in a folder that does not exist"},
        {"folder is a file", "[DEVICE1]\nFLASHFILE=plain.txt/a.img\n",
         "[DEVICE1] FLASHFILE=plain.txt/a.img lies in a folder that does not exist"},
        {"traffic is a folder", "[SIMULATION]\nTRAFFIC=sub\n", "[SIMULATION] TRAFFIC=sub is not a file"},
        {"duplicate key", "[DEVICE1]\nFAILEVERY=4\nfailevery=5\n", "[DEVICE1] failevery=5 gives FAILEVERY a second time"},
        {"duplicate section", "[DEVICE1]\n[SIMULATION]\n[DEVICE1]\n", "[DEVICE1] stands twice"},
        {"spaces", "[ DEVICE1 ]\n", "[ DEVICE1 ]" + sectionForms},
        {"doubled bracket", "[[DEVICE1]]\n", "[[DEVICE1]]" + sectionForms},
        {"lower case", "[device1]\n", "[device1]" + sectionForms},
        {"leading zero", "[DEVICE01]\n", "[DEVICE01]" + sectionForms},
        {"text after the bracket", "[DEVICE1] x\n", "[DEVICE1] x" + sectionForms},
        {"unit 1", "[DEVICE1]\nDOCKUNITS=2\n[DEVICE1.UNIT1]\n", "[DEVICE1.UNIT1] is unit 1, which [DEVICE1] describes"},
        {"uncounted unit", "[DEVICE1]\nDOCKUNITS=2\n[DEVICE1.UNIT3]\n",
         "[DEVICE1.UNIT3] is not counted by [DEVICE1] DOCKUNITS=2"},
        {"station key in a unit", "[DEVICE1]\nDOCKUNITS=2\n[DEVICE1.UNIT2]\nDOCKUNITS=3\n",
         "[DEVICE1.UNIT2] DOCKUNITS=3 is not a known key"},
        {"key before any section", "FAILEVERY=4\n[DEVICE1]\n", "FAILEVERY=4 stands before any section"},
        {"not a key line", "[DEVICE1]\nFAILEVERY\n", "[DEVICE1] FAILEVERY is not a KEY=VALUE line"},
        {"binary", std::string("[DEVICE1]\nFAMILY=FF89\n\0\x01", 24), "is not a text file (byte 0x00 at offset 22)"},
        {"memory of many devices",
         "[SIMULATION]\nDEVICES=5\n[DEVICE1]\nFLASHSIZE=0xF00000\nRAMSIZE=0\n[DEVICE2]\nFLASHSIZE=0xF00000\nRAMSIZE=0\n"
         "[DEVICE3]\nFLASHSIZE=0xF00000\nRAMSIZE=0\n[DEVICE4]\nFLASHSIZE=0xF00000\nRAMSIZE=0\n"
         "[DEVICE5]\nFLASHSIZE=0xF00000\nRAMSIZE=0\n",
         "[DEVICE5] FLASHSIZE=15728640 RAMSIZE=0 DOCKUNITS=1 brings the memory of all devices to 78643200 bytes, "
         "above the cap of 67108864"},
        {"memory of many units", "[DEVICE1]\nFLASHSIZE=0x100000\nDOCKUNITS=100\n",
         "[DEVICE1] FLASHSIZE=1048576 RAMSIZE=8192 DOCKUNITS=100 brings the memory of all devices to 105676800 bytes, "
         "above the cap of 67108864"},
        {"bad fault rule", "[DEVICE1]\nFAULT1=PROGRAM #0 FAIL\n",
         "[DEVICE1] FAULT1=PROGRAM #0 FAIL has a bad occurrence #0 (#n, #n-m or #n-, counted from 1)"},
    };
    // A fresh HostileRig per case keeps every Tree comparison free of the previous case's files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostileRig rig;
        rig.ExpectRefused(c.content, c.line);
    }
}

// A second update while one runs ends at once with 43 (mapped by
// RETURNCODETYPE like any code), one line on standard error, and no file
// touched: not even the simulated hub's flash is created.
TEST(ProgramOptions, AnotherUpdateRunningEndsTheRunAtOnce) {
    // The busy code is 43, and RETURNCODETYPE maps it like any other code: value 1 gives 3. An
    // unreadable value leaves 43 and does not stop the early end.
    const struct {
        const char* name;
        std::string config;
        bool simulate;
        uint32_t exitCode;
    } cases[] = {
        {"the machine's devices", "", false, 43},
        {"a simulated hub", "", true, 43},
        {"RETURNCODETYPE 1", "[OPTION]\nRETURNCODETYPE=1\n", false, 3},
        {"RETURNCODETYPE unreadable", "[OPTION]\nRETURNCODETYPE=one\n", true, 43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRig rig;
        // The lock reports another holder, so the run must stop before it creates or writes any
        // file.
        rig.lock.answer = UpdateLockState::Busy;
        // An empty config means no DRAV.ini, so the first two cases run without one.
        if (!c.config.empty()) rig.folder.Write("DRAV.ini", c.config);
        rig.folder.MakeFolder("sim");
        const std::string description = rig.folder.Write("sim/hub.ini", "[DEVICE1]\nFLASHFILE=hub.img\n");
        std::vector<std::string> args{"/S"};
        if (c.simulate) args.push_back("--simulate=" + description);
        const auto before = Tree(rig.folder.path());
        EXPECT_EQ(rig.Run(args), c.exitCode);
        EXPECT_EQ(rig.errors.str(), "Another update is running (it holds the lock); this run did nothing.\n");
        // Even with a simulated hub, FLASHFILE hub.img must not be created.
        EXPECT_EQ(Tree(rig.folder.path()), before);
        // The lock's holder owns the devices a killed run may have left behind, so recovery must
        // not run.
        EXPECT_EQ(rig.lock.recoveries, 0) << "the running update's devices are not ours";
    }
}

// The options' files are checked before the lock: a busy lock writes its
// short report, which must never land on DRAV.ini.
TEST(ProgramOptions, AnOptionsFileIsCheckedBeforeTheLock) {
    // If --report named DRAV.ini and the lock were asked for first, a busy lock would write its
    // report over the configuration file. The refusal must come with no lock request at all.
    for (const bool simulate : {false, true}) {
        SCOPED_TRACE(simulate ? "a simulated hub" : "the machine's devices");
        EntryRig rig;
        rig.lock.answer = UpdateLockState::Busy;
        const std::string config = rig.folder.Write("DRAV.ini", "[OPTION]\nRETURNCODETYPE=0\n");
        const std::string description = rig.folder.Write("hub.ini", "[DEVICE1]\nFLASHFILE=hub.img\n");
        std::vector<std::string> args{"/S", "--report=" + config};
        if (simulate) args.push_back("--simulate=" + description);
        EXPECT_EQ(rig.Run(args), exit_codes::kOptionsRefused);
        EXPECT_EQ(rig.errors.str(), "--report=" + config + " is the configuration file\n");
        EXPECT_EQ(rig.folder.Read("DRAV.ini"), "[OPTION]\nRETURNCODETYPE=0\n");
        EXPECT_TRUE(rig.lock.guarded.empty());
    }
}

// The machine's lock for its devices, and then the devices a killed run left
// off are recovered; a simulated hub's lock guards the files it keeps, and a
// hub that keeps none needs none. A lock that cannot be made stops nothing.
TEST(ProgramOptions, TheLockGuardsTheMachineOrTheSimulatedHubsFiles) {
    {
        // The machine's run asks for one lock with an empty path list, then recovers devices once.
        EntryRig rig;
        EXPECT_EQ(rig.Run({"/S"}), 34u);
        EXPECT_EQ(rig.lock.guarded, std::vector<std::vector<std::string>>{{}});
        EXPECT_EQ(rig.lock.recoveries, 1);
    }
    {
        // The guarded paths are the TRAFFIC file, then the FLASHFILE, each resolved against sim/.
        // A simulated run never recovers devices.
        EntryRig rig;
        rig.folder.MakeFolder("sim");
        const std::string description = rig.folder.Write(
            "sim/hub.ini", "[SIMULATION]\nTRAFFIC=t.log\n[DEVICE1]\nFLASHFILE=hub.img\nMODE=ABSENT\n");
        rig.Run({"/S", "--simulate=" + description, "--virtual-time"});
        EXPECT_EQ(rig.lock.guarded, (std::vector<std::vector<std::string>>{
                                        {rig.folder.Path("sim/t.log"), rig.folder.Path("sim/hub.img")}}));
        EXPECT_EQ(rig.lock.recoveries, 0);
    }
    {
        // This hub names no file, so no lock is asked for at all.
        EntryRig rig;
        const std::string description = rig.folder.Write("hub.ini", "[DEVICE1]\nMODE=ABSENT\n");
        rig.Run({"/S", "--simulate=" + description, "--virtual-time"});
        EXPECT_TRUE(rig.lock.guarded.empty());
    }
    EntryRig rig;
    // The message is built from the name and reason the fake returns. The run goes on to its usual
    // code 34.
    rig.lock.answer = UpdateLockState::Unavailable;
    EXPECT_EQ(rig.Run({"/S"}), 34u);
    EXPECT_EQ(rig.errors.str(), "Cannot take the update lock the lock - no rights; the run goes on without it.\n");
}

// No option may write over what the program keeps for itself, by whatever
// name: the next start would fail, or a record or lock be lost. The check
// comes before the lock, and nothing is written.
TEST(ProgramOptions, TheProgramsOwnFilesAreRefusedToEveryOutput) {
    namespace fs = std::filesystem;
    // Each case is refused for both output options, with and without a simulated hub: 2 × 2 runs
    // per case.
    struct Case {
        const char* name;
        std::string target;   // below the folder
        std::string why;      // {state} stands for the state folder
        bool link = false;    // the target is a link made first (skipped where none can be made)
    };
    // A version record under the state folder. Its scratch-file name alongside it shows that any
    // path inside the folder is refused, not only the paths already listed.
    const std::string fwVer = "state/NUVDravFlasher/registry/HKEY_LOCAL_MACHINE/SOFTWARE/NUV/DRAV/FWVer";
    const Case cases[] = {
        {"executable", "bin/NUVDravFlasher", "is the program itself"},
        {"executable spelt otherwise", "bin/../bin/./NUVDravFlasher", "is the program itself"},
        {"hard link of the executable", "exe-link", "is the program itself", true},
        {"a version record", fwVer, "lies in the program's state folder {state}"},
        {"a record's scratch file", fwVer + "Pending.new", "lies in the program's state folder {state}"},
        {"the state folder", "state/NUVDravFlasher", "is the program's state folder {state}"},
        {"the lock file", "lock/NUVDravFlasher.lock", "is the update lock file"},
        // The records are files on Linux only (Windows keeps them in the
        // registry), and Wine gives a file's other names no common identity.
#ifndef _WIN32
        {"hard link of a record", "record-link", "is another name of a file in the program's state folder {state}",
         true},
        {"a record through a linked folder", "state-link/registry/HKEY_LOCAL_MACHINE/SOFTWARE/NUV/DRAV/FWVer",
         "lies in the program's state folder {state}", true},
#endif
    };
    for (const char* option : {"--report=", "--record="}) {
        for (const bool simulate : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(option) + c.name + (simulate ? ", simulated hub" : ""));
                EntryRig rig;
                rig.folder.Write(rig.folder.MakeFolder("bin") + "NUVDravFlasher", "executable");
                const std::string state = rig.folder.Path("state/NUVDravFlasher");
                rig.folder.MakeFolder("state/NUVDravFlasher/registry/HKEY_LOCAL_MACHINE/SOFTWARE/NUV/DRAV");
                rig.folder.Write(fwVer, "1.10");
                // Set before Run, because the fake returns this list from OwnFilesOf when the
                // entry checks the options.
                rig.own = {{rig.folder.Path("bin/NUVDravFlasher"), "the program itself"},
                           {state, "the program's state folder " + state},
                           {rig.folder.Path("lock/NUVDravFlasher.lock"), "the update lock file"}};
                std::error_code error;
                // Link errors are ignored here. A link case whose link could not be made is
                // skipped below.
                fs::create_hard_link(rig.folder.Path("bin/NUVDravFlasher"), rig.folder.Path("exe-link"), error);
                fs::create_hard_link(rig.folder.Path(fwVer), rig.folder.Path("record-link"), error);
#ifndef _WIN32
                fs::create_directory_symlink(state, rig.folder.Path("state-link"), error);
#endif
                // The links are made in every iteration, so the Tree taken below includes them
                // whether or not this case uses them.
                if (c.link && !fs::exists(rig.folder.Path(c.target))) continue;
                const std::string description = rig.folder.Write("hub.ini", "[DEVICE1]\nMODE=ABSENT\n");
                const std::string target = rig.folder.Path(c.target);
                std::vector<std::string> args{"/S", option + target};
                if (simulate) args.push_back("--simulate=" + description);
                const auto before = Tree(rig.folder.path());

                EXPECT_EQ(rig.Run(args), exit_codes::kOptionsRefused);
                std::string why = c.why;
                // {state} is 7 characters, replaced by the state folder's full path.
                if (const size_t at = why.find("{state}"); at != std::string::npos) why.replace(at, 7, state);
                EXPECT_EQ(rig.errors.str(), option + target + " " + why + "\n");
                EXPECT_EQ(Tree(rig.folder.path()), before);
                // No lock was asked for, so the own-file check comes before the lock.
                EXPECT_TRUE(rig.lock.guarded.empty());
            }
        }
    }
    // A simulated device's file is held to the same rule.
    EntryRig rig;
    // The executable lies in the folder itself, and a description's FLASHFILE naming it must be
    // refused with the same reason the output options get.
    const std::string executable = rig.folder.Write("NUVDravFlasher", "executable");
    rig.own = {{executable, "the program itself"}};
    const std::string description = rig.folder.Write("hub.ini", "[DEVICE1]\nFLASHFILE=" + executable + "\n");
    EXPECT_EQ(rig.Run({"/S", "--simulate=" + description, "--virtual-time"}), exit_codes::kOptionsRefused);
    EXPECT_EQ(rig.errors.str(), "Simulated device description \"" + description + "\": [DEVICE1] FLASHFILE=" +
                                    executable + " is the program itself\n");
    EXPECT_EQ(rig.folder.Read("NUVDravFlasher"), "executable");
}

// Another name for a protected file is still that file.
TEST(ProgramOptions, FileReachedByALinkIsRefusedAsItsTarget) {
    HostileRig rig;
    std::error_code error;
    // A hard link in sim/ gives DRAV.ini a second name. Where no link can be made, the case is
    // skipped.
    std::filesystem::create_hard_link(rig.folder.Path("DRAV.ini"), rig.folder.Path("sim/config.img"), error);
    if (!error) rig.ExpectRefused("[DEVICE1]\nFLASHFILE=config.img\n", "[DEVICE1] FLASHFILE=config.img is the configuration file");
#ifndef _WIN32
    HostileRig linked;
    // sim/exe points back to the executable's folder, so exe/fw.bin is the image candidate fw.bin,
    // reached by a different path.
    std::filesystem::create_directory_symlink(linked.folder.path(), linked.folder.Path("sim/exe"));
    linked.ExpectRefused("[DEVICE1]\nFLASHFILE=exe/fw.bin\n", "[DEVICE1] FLASHFILE=exe/fw.bin is an update image candidate");
#endif
}

}  // namespace
}  // namespace nuv
