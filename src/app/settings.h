// The settings record: one field per key of the configuration file, as the
// last reading left it. The key table (app/setting_keys.cpp) says which key
// sets which field; the values the program changes after reading live in
// RuntimeSettings (app/runtime_settings.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "wire/wire_format.h"

namespace nuv {

using HwIdTable = std::array<std::string, 16>;

// Upper limits of the counts and delays, generous for any production line.
// A larger value could only make a run that never ends (a stuck page retried
// 2^31 times, a wait of weeks), so the start-up run refuses it.
namespace setting_limits {
// PROGRAMFAILRETRY: further attempts. Each failed one erases the whole range
// again, so a stuck page wears the flash with every retry.
constexpr int32_t kProgramFailRetry = 100;
constexpr int32_t kMaxStateCount = 3600;      // MAXSTATECUNT: ticks of 1 s, one hour
constexpr int32_t kMaxScanDevice = 1024;      // MAXSCANDEVICE: HID interface indexes per search
constexpr int32_t kDelayMs = 3600000;         // MSEC: one hour
// ALLHIDCOMMANDDELAY and WRITEFLASHDATADELAY, paid before or after each of
// the thousands of requests of an update: one second each.
constexpr int32_t kRequestPauseMs = 1000;
}  // namespace setting_limits

struct Settings {
    // MESSAGE / OPTION display keys
    int32_t ShowTrace = 0;
    std::string ProgramName = "NUVDravFlasher";
    // MAIN, BOOT, DEVICE, DELAY, CLOSEAPP
    std::string MainHWid = "USB\\VID_1EE9&PID_5150";
    std::string BootHWid = "USB\\VID_1EE9&PID_51DB";
    int32_t MainIndex = 0;
    int32_t RemoveRescan = 1;
    int32_t ChecksumMode = 1;
    int32_t NeedErase = 1;
    int32_t DockingBurn = 0;
    int32_t DelayMs = 2000;
    int32_t CloseOnPass = 1;
    int32_t CloseOnFail = 0;
    // Tables, entries 1..16 in the file, 0..15 here
    HwIdTable ExtraHWids;
    HwIdTable ProjectNames;
    // CHECKVERSION, DEVICE, OPTION
    int32_t DoNotUpdateSameVersion = 0;
    int32_t ProgramFailRetry = 0;
    int32_t BcdDevice = 0;
    int32_t DefaultPatch = 1;
    HwIdTable OtherHWids;
    int32_t UpdateButton = 0;
    int32_t Ignore8910 = 0;
    int32_t NoCheckIvt = 0;
    int32_t WriteFlashDataDelay = 0;
    int32_t ReturnCodeType = 0;
    int32_t SpecialBinSizeKb = 126;
    int32_t MaxStateCount = 10;
    int32_t MaxScanDevice = 256;
    int32_t MainTargetPID = 0;
    int32_t NoCheckClockMatch = 0;
    int32_t KillTask = 0;
    int32_t AllHidCommandDelay = 0;
    uint8_t ReportId = wire::kFixedReportId;
};

}  // namespace nuv
