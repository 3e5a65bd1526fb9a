/*
 * Checks how the settings reader fills a frame from DRAV.ini. Each test builds a fresh
 * FrameFixture, writes the file text with WriteConfig, calls ReadAllSettings or ReadDisplayKeys,
 * and then inspects frame.settings or frame.runtime. The cases cover built-in values when there is
 * no file, the number forms the reader accepts, errors that stop reading at the failing key,
 * per-key limits, keys kept from an earlier read, command-line switches applied partway through
 * the keys, and files that are refused or still read despite stray bytes.
 */
#include <gtest/gtest.h>

#include "app/config_file.h"
#include "app/frame_fixture.h"
#include "app/integer_conversion.h"
#include "platform/virtual/refusing_file_system.h"

namespace nuv {
namespace {

using testing::FrameFixture;

// The work folder is moved away, so the expected path can only come from the executable's folder,
// which the fixture makes the temporary folder.
TEST(ConfigFile, PathIsBesideTheExecutable) {
    FrameFixture f;
    f.virtualHost.host.workDir = "/somewhere/else/";
    EXPECT_EQ(ConfigFilePath(f.frame), f.folder.path() + "DRAV.ini");
}

TEST(ConfigFile, WithoutFileEverythingKeepsItsBuiltInValue) {
    FrameFixture f;
    // With no file present, every field keeps its default, and the tables are compared with a
    // default-constructed Settings.
    ReadDisplayKeys(f.frame);
    ReadAllSettings(f.frame);
    const Settings& s = f.frame.settings;
    const Settings builtIn;
    EXPECT_EQ(s.DelayMs, 2000);
    EXPECT_EQ(s.CloseOnPass, 1);
    EXPECT_EQ(s.CloseOnFail, 0);
    EXPECT_EQ(s.ReportId, 0x5A);
    EXPECT_EQ(s.MaxScanDevice, 256);
    EXPECT_EQ(s.MaxStateCount, 10);
    EXPECT_EQ(s.SpecialBinSizeKb, 126);
    EXPECT_EQ(s.DefaultPatch, 1);
    EXPECT_EQ(s.MainTargetPID, 0);
    EXPECT_EQ(s.MainHWid, "USB\\VID_1EE9&PID_5150");
    EXPECT_EQ(s.BootHWid, "USB\\VID_1EE9&PID_51DB");
    EXPECT_EQ(s.ProgramName, "NUVDravFlasher");
    EXPECT_EQ(s.ExtraHWids, builtIn.ExtraHWids);
    EXPECT_EQ(s.ProjectNames, builtIn.ProjectNames);
    EXPECT_EQ(s.OtherHWids, builtIn.OtherHWids);
}

TEST(ConfigFile, ConvertsEachKindOfNumber) {
    // Section and key names match in any case, and blanks around a value are dropped. REPORTID
    // keeps only the low byte: 347 is 0x15B, which gives 0x5B, and -1 gives 0xFF. MAINTARGETPID is
    // read as hex, so 5150 becomes 0x5150, and $1F4 is hex 500.
    const struct {
        const char* file;
        int32_t delayMs, mainTargetPid;
        uint8_t reportId;
    } cases[] = {
        {"[DELAY]\nMSEC =  500  \n", 500, 0, 0x5A},
        {"[delay]\nmsec=$1F4\n", 500, 0, 0x5A},
        {"[MAIN]\nREPORTID=0x5B\n", 2000, 0, 0x5B},
        {"[MAIN]\nREPORTID=347\n", 2000, 0, 0x5B},
        {"[MAIN]\nREPORTID=-1\n", 2000, 0, 0xFF},
        {"[OPTION]\nMAINTARGETPID=5150\n", 2000, 0x5150, 0x5A},
        {"[OPTION]\nMAINTARGETPID=6a0c\n", 2000, 0x6A0C, 0x5A},
    };
    for (const auto& c : cases) {
        FrameFixture f;
        f.WriteConfig(c.file);
        ReadAllSettings(f.frame);
        EXPECT_EQ(f.frame.settings.DelayMs, c.delayMs) << c.file;
        EXPECT_EQ(f.frame.settings.MainTargetPID, c.mainTargetPid) << c.file;
        EXPECT_EQ(f.frame.settings.ReportId, c.reportId) << c.file;
    }
}

TEST(ConfigFile, MalformedNumberStopsTheReadingAtThatKey) {
    // The messages show that MAINTARGETPID gets 0x put in front of its text before conversion, so
    // 0x5150 in the file becomes 0x0x5150 and an empty value becomes 0x.
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"[DELAY]\nMSEC=\n[CLOSEAPP]\nPASS=0\n", "'' is not a valid integer value"},
        {"[DELAY]\nMSEC=2s\n[CLOSEAPP]\nPASS=0\n", "'2s' is not a valid integer value"},
        {"[OPTION]\nMAINTARGETPID=0x5150\n[MAIN]\nREPORTID=1\n", "'0x0x5150' is not a valid integer value"},
        {"[OPTION]\nMAINTARGETPID=\n[MAIN]\nREPORTID=1\n", "'0x' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        FrameFixture f;
        f.WriteConfig(c.file);
        try {
            ReadAllSettings(f.frame);
            ADD_FAILURE() << c.file;
        } catch (const ConversionError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // The key after the bad one would change CloseOnPass or ReportId, so finding both still at
        // their built-in 1 and 0x5A shows that reading stopped at the bad key.
        EXPECT_EQ(f.frame.settings.CloseOnPass, 1) << "keys after the bad one stay";
        EXPECT_EQ(f.frame.settings.ReportId, 0x5A);
    }
}

// A count or delay above its limit could only make a run that never ends:
// the value at the limit is taken, one above it stops the reading there.
TEST(ConfigFile, CountsAndDelaysAboveTheirLimitAreRefused) {
    // field points at the Settings member, so one loop checks each key against its own limit.
    const struct {
        const char* section;
        const char* key;
        int32_t limit;
        int32_t Settings::*field;
    } cases[] = {
        {"DEVICE", "PROGRAMFAILRETRY", 100, &Settings::ProgramFailRetry},
        {"OPTION", "MAXSTATECUNT", 3600, &Settings::MaxStateCount},
        {"OPTION", "MAXSCANDEVICE", 1024, &Settings::MaxScanDevice},
        {"DELAY", "MSEC", 3600000, &Settings::DelayMs},
        {"OPTION", "ALLHIDCOMMANDDELAY", 1000, &Settings::AllHidCommandDelay},
        {"OPTION", "WRITEFLASHDATADELAY", 1000, &Settings::WriteFlashDataDelay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The key text is built once and reused for the value at the limit and for the value one
        // above it, for example MSEC=3600000 and then MSEC=3600001.
        const std::string key = std::string("[") + c.section + "]\n" + c.key + "=";
        FrameFixture f;
        f.WriteConfig(key + std::to_string(c.limit) + "\n");
        ReadAllSettings(f.frame);
        EXPECT_EQ(f.frame.settings.*c.field, c.limit);

        const Settings before = f.frame.settings;
        // REPORTID=1 follows the refused key and would change ReportId if reading went on past the
        // refusal.
        f.WriteConfig(key + std::to_string(c.limit + 1) + "\n[MAIN]\nREPORTID=1\n");
        try {
            ReadAllSettings(f.frame);
            ADD_FAILURE() << "accepted";
        } catch (const SettingAboveLimit& error) {
            EXPECT_EQ(std::string(error.what()), std::string("[") + c.section + "] " + c.key + "=" +
                                                     std::to_string(c.limit + 1) + " is above its limit of " +
                                                     std::to_string(c.limit));
        }
        EXPECT_EQ(f.frame.settings.*c.field, before.*c.field) << "the field keeps its value";
        EXPECT_EQ(f.frame.settings.ReportId, 0x5A) << "keys after the refused one stay";
    }
    // A value written in hex is held to the same limit: 0x7FFFFFFF is 2147483647, far above the
    // retry limit of 100.
    FrameFixture f;
    f.WriteConfig("[DEVICE]\nPROGRAMFAILRETRY=0x7FFFFFFF\n");
    EXPECT_THROW(ReadAllSettings(f.frame), SettingAboveLimit);
}

TEST(ConfigFile, MissingKeysKeepTheEarlierRunsValuesButTablesEmpty) {
    FrameFixture f;
    // CRLF line ends are accepted. HWIDn fills ExtraHWids[n-1], so the absent HWID3 leaves entry 2
    // empty, and PELMORA_OTHERHWID16 fills OtherHWids[15].
    f.WriteConfig(
        "[MAIN]\r\nHWID=USB\\VID_1EE9&PID_6A0C\r\nHWID1=a\r\nHWID2=b\r\nHWID4=d\r\n"
        "[DELAY]\r\nMSEC=700\r\n[OPTION]\r\nMAINTARGETPID=5150\r\nPELMORA_OTHERHWID16=z\r\n");
    ReadAllSettings(f.frame);
    Settings& s = f.frame.settings;
    EXPECT_EQ(s.ExtraHWids[0], "a");
    EXPECT_EQ(s.ExtraHWids[1], "b");
    EXPECT_EQ(s.ExtraHWids[2], "");
    EXPECT_EQ(s.ExtraHWids[3], "d");
    EXPECT_EQ(s.OtherHWids[15], "z");

    // Single keys left out of this second file keep the first read's values, while every table
    // entry it does not name is emptied.
    f.WriteConfig("[MAIN]\r\nHWID2=b\r\n");
    ReadAllSettings(f.frame);
    EXPECT_EQ(s.MainHWid, "USB\\VID_1EE9&PID_6A0C");
    EXPECT_EQ(s.DelayMs, 700);
    EXPECT_EQ(s.MainTargetPID, 0x5150);
    EXPECT_EQ(s.ExtraHWids[0], "");
    EXPECT_EQ(s.ExtraHWids[1], "b");
    EXPECT_EQ(s.OtherHWids[15], "");
}

TEST(ConfigFile, SwitchesApplyBetweenClosingRulesAndTheRest) {
    // The cases show three rules. /S raises both closing rules to 1 over the file's 0.
    // DOCKINGBURN=1 sets both to 0 even under /S. DOCKINGBURN=2 leaves the file's values alone.
    const struct {
        std::vector<std::string> args;
        const char* file;
        int32_t closeOnPass, closeOnFail;
    } cases[] = {
        {{"/S"}, "[CLOSEAPP]\nPASS=0\nFAIL=0\n", 1, 1},
        {{"/S"}, "[CLOSEAPP]\nPASS=0\nFAIL=0\n[DEVICE]\nDOCKINGBURN=1\n", 0, 0},
        {{}, "[CLOSEAPP]\nPASS=0\nFAIL=1\n", 0, 1},
        {{}, "[CLOSEAPP]\nPASS=1\nFAIL=1\n[DEVICE]\nDOCKINGBURN=1\n", 0, 0},
        {{}, "[CLOSEAPP]\nPASS=1\nFAIL=1\n[DEVICE]\nDOCKINGBURN=2\n", 1, 1},
    };
    for (const auto& c : cases) {
        FrameFixture f(c.args);
        f.WriteConfig(c.file);
        ReadAllSettings(f.frame);
        EXPECT_EQ(f.frame.runtime.CloseOnPass, c.closeOnPass) << c.file;
        EXPECT_EQ(f.frame.runtime.CloseOnFail, c.closeOnFail) << c.file;
    }
}

TEST(ConfigFile, SwitchesWaitForTheKeysBeforeThem) {
    FrameFixture f({"/VF"});
    // A bad MSEC throws before /VF takes effect, so SwitchMode stays 0. A bad KILLTASK throws
    // after it, so SwitchMode is 1, which places the switches between those keys.
    f.WriteConfig("[DELAY]\nMSEC=bad\n");
    EXPECT_THROW(ReadAllSettings(f.frame), ConversionError);
    EXPECT_EQ(f.frame.runtime.SwitchMode, 0);
    f.WriteConfig("[OPTION]\nKILLTASK=bad\n");
    EXPECT_THROW(ReadAllSettings(f.frame), ConversionError);
    EXPECT_EQ(f.frame.runtime.SwitchMode, 1);
}

TEST(ConfigFile, DisplayKeys) {
    FrameFixture f;
    // Only the display keys are read: the title loses its blanks and quotes, and MSEC leaves
    // DelayMs at 2000.
    f.WriteConfig("[message]\nenable=1\n[OPTION]\nTITLENAME=  \"My Tool\"  \n[DELAY]\nMSEC=1\n");
    ReadDisplayKeys(f.frame);
    EXPECT_EQ(f.frame.settings.ShowTrace, 1);
    EXPECT_EQ(f.frame.settings.ProgramName, "My Tool");
    EXPECT_EQ(f.frame.settings.DelayMs, 2000);
}

constexpr const char* kNoSection = "no section can be read in it";

// A file that is there but cannot be used ends the reading before any key,
// with a line naming the file and why; the settings keep their values.
TEST(ConfigFile, AFileThatCannotBeUsedIsRefusedWithAClearLine) {
    const struct {
        const char* name;
        void (*make)(FrameFixture&);
        const char* why;
    } cases[] = {
        {"folder", [](FrameFixture& f) { f.folder.MakeFolder("DRAV.ini"); }, "it is a folder"},
        {"locked",
         [](FrameFixture& f) {
             f.WriteConfig("[DELAY]\nMSEC=5\n");
             f.virtualHost.files.Lock(ConfigFilePath(f.frame));
         },
         kLockedReason},
        {"binary", [](FrameFixture& f) { f.WriteConfig("\x7F" "ELF\x02\x01\x01[DELAY]\nMSEC=5\n"); },
         kNoSection},
        {"zero bytes only", [](FrameFixture& f) { f.WriteConfig(std::string(4096, '\0')); }, kNoSection},
        {"UTF-16 without byte-order mark",
         [](FrameFixture& f) { f.WriteConfig(std::string("[\0D\0E\0L\0A\0Y\0]\0\n\0M\0S\0E\0C\0=\0" "5\0", 28)); },
         kNoSection},
        {"keys outside any section", [](FrameFixture& f) { f.WriteConfig("MSEC=5\n[ ]\nPASS=0\n"); }, kNoSection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameFixture f;
        c.make(f);
        try {
            ReadAllSettings(f.frame);
            ADD_FAILURE() << "no error";
        } catch (const ConfigFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot read the configuration file " + ConfigFilePath(f.frame) + " - " + c.why);
        }
        // Even the cases whose bytes contain MSEC=5 leave DelayMs at 2000, because the refusal
        // comes before any key is read.
        EXPECT_EQ(f.frame.settings.DelayMs, 2000);
    }
}

// Whatever the profile reader reads past is no reason to refuse the file:
// zero bytes and control bytes between and after the lines, in any encoding.
TEST(ConfigFile, FilesTheProfileReaderCanReadAreAccepted) {
    using namespace std::literals;
    // Explicit lengths and the s suffix keep the embedded zero bytes, which a plain C string would
    // end at. The UTF-16 zero character ends the text after [A], so that case, the empty file and
    // the comment-only file keep 2000.
    const struct {
        const char* name;
        std::string file;
        int32_t delayMs;
    } cases[] = {
        {"blanks and Ctrl-Z", "[DELAY]\r\n\tMSEC = 5\f\v\r\n\x1A", 5},
        {"UTF-8", "\xEF\xBB\xBF[DELAY]\nMSEC=5\n", 5},
        {"UTF-16", std::string("\xFF\xFE[\0D\0E\0L\0A\0Y\0]\0\n\0M\0S\0E\0C\0=\0" "5\0", 30), 5},
        {"8-bit text", "[DELAY]\nMSEC=5\n[OPTION]\nTITLENAME=caf\xE9\n", 5},
        {"zero padding", "[DELAY]\r\nMSEC=5\r\n" + std::string(1024, '\0'), 5},
        {"zero bytes between lines", "[OPTION]\r\nKILLTASK=0\r\n\0\0\0\r\n[DELAY]\r\nMSEC=5\r\n"s, 5},
        {"control bytes after the text", "[DELAY]\nMSEC=5\n\0\x01\x02"s, 5},
        {"a line of control bytes", "\x01\x02\x1B[0m\r\n[DELAY]\r\nMSEC=5\r\n", 5},
        {"UTF-16 zero character", std::string("\xFF\xFE[\0A\0]\0\0\0", 10), 2000},
        {"empty", "", 2000},
        {"comments only", "; no settings yet\r\n\r\n", 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameFixture f;
        f.WriteConfig(c.file);
        ReadAllSettings(f.frame);
        EXPECT_EQ(f.frame.settings.DelayMs, c.delayMs);
    }
}

}  // namespace
}  // namespace nuv
