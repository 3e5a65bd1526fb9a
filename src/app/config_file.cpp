#include "app/config_file.h"

#include <cstdio>

#include "app/frame.h"
#include "app/integer_conversion.h"
#include "app/switches.h"
#include "platform/ini_profile_reader.h"

namespace nuv {

namespace {

// A missing key passes the current value back as its own default.
void ReadNumber(Frame& frame, const char* section, const char* key, int32_t& field) {
    field = ConvertToInteger(ReadSetting(frame, section, key, std::to_string(field)));
}

// The field keeps its value when the file's is above the limit.
void ReadBoundedNumber(Frame& frame, const char* section, const char* key, int32_t& field, int32_t limit) {
    const int32_t value = ConvertToInteger(ReadSetting(frame, section, key, std::to_string(field)));
    if (value > limit)
        throw SettingAboveLimit("[" + std::string(section) + "] " + key + "=" + std::to_string(value) +
                                " is above its limit of " + std::to_string(limit));
    field = value;
}

void ReadText(Frame& frame, const char* section, const char* key, std::string& field) {
    field = ReadSetting(frame, section, key, field);
}

// Table entries default to the empty text, so a removed key empties its entry.
void ReadTable(Frame& frame, const char* section, const std::string& keyStem, HwIdTable& table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = ReadSetting(frame, section, keyStem + std::to_string(i + 1), "");
}

std::string Hex(int32_t value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%X", static_cast<uint32_t>(value));
    return digits;
}

// The file holds plain hexadecimal digits (5150 means 0x5150).
void ReadMainTargetPid(Frame& frame, int32_t& field) {
    field = ConvertToInteger("0x" + ReadSetting(frame, "OPTION", "MAINTARGETPID", Hex(field)));
}

void ReadReportId(Frame& frame, uint8_t& field) {
    const int32_t value = ConvertToInteger(ReadSetting(frame, "MAIN", "REPORTID", std::to_string(field)));
    field = static_cast<uint8_t>(value & 0xFF);
}

[[noreturn]] void RefuseConfigFile(const std::string& path, const std::string& why) {
    throw ConfigFileError("Cannot read the configuration file " + path + " - " + why);
}

}  // namespace

std::string ConfigFilePath(const Frame& frame) { return frame.host.exeDir + "DRAV.ini"; }

void CheckConfigFile(Frame& frame) {
    const std::string path = ConfigFilePath(frame);
    const PathKind kind = frame.host.files.KindOf(path);
    if (kind == PathKind::Missing) return;
    if (kind == PathKind::Folder) RefuseConfigFile(path, "it is a folder");
    if (kind == PathKind::Other) RefuseConfigFile(path, "it is not a regular file");
    std::string content;
    std::string reason;
    if (!frame.host.files.ReadWholeFile(path, content, reason)) RefuseConfigFile(path, reason);
    if (!IsReadableProfile(content)) RefuseConfigFile(path, "no section can be read in it");
}

std::string ReadSetting(Frame& frame, const std::string& section, const std::string& key,
                        const std::string& defaultText) {
    return frame.host.profiles.ReadString(ConfigFilePath(frame), section, key, defaultText);
}

void ReadDisplayKeys(Frame& frame) {
    Settings& s = frame.settings;
    ReadNumber(frame, "MESSAGE", "ENABLE", s.ShowTrace);
    ReadText(frame, "OPTION", "TITLENAME", s.ProgramName);
}

void ReadAllSettings(Frame& frame) {
    CheckConfigFile(frame);
    Settings& s = frame.settings;
    ReadText(frame, "MAIN", "HWID", s.MainHWid);
    ReadText(frame, "BOOT", "HWID", s.BootHWid);
    ReadNumber(frame, "DEVICE", "MAININDEX", s.MainIndex);
    ReadNumber(frame, "DEVICE", "REMOVERESCAN", s.RemoveRescan);
    ReadNumber(frame, "DEVICE", "CHECKSUMMODE", s.ChecksumMode);
    ReadNumber(frame, "DEVICE", "NEEDERASE", s.NeedErase);
    ReadNumber(frame, "DEVICE", "DOCKINGBURN", s.DockingBurn);
    ReadBoundedNumber(frame, "DELAY", "MSEC", s.DelayMs, setting_limits::kDelayMs);
    ReadNumber(frame, "CLOSEAPP", "PASS", s.CloseOnPass);
    ReadNumber(frame, "CLOSEAPP", "FAIL", s.CloseOnFail);

    ApplySwitches(frame);

    ReadTable(frame, "MAIN", "HWID", s.ExtraHWids);
    ReadTable(frame, "CHECKVERSION", "PROJECTNAME", s.ProjectNames);
    ReadNumber(frame, "CHECKVERSION", "DONOTUPDATETHESAMEVERSION", s.DoNotUpdateSameVersion);
    ReadBoundedNumber(frame, "DEVICE", "PROGRAMFAILRETRY", s.ProgramFailRetry, setting_limits::kProgramFailRetry);
    ReadNumber(frame, "OPTION", "PELMORA_BCDDEVICE", s.BcdDevice);
    ReadNumber(frame, "OPTION", "PELMORA_DEFAULTPATCH", s.DefaultPatch);
    ReadTable(frame, "OPTION", "PELMORA_OTHERHWID", s.OtherHWids);
    ReadNumber(frame, "OPTION", "PELMORA_UPDATEBUTTON", s.UpdateButton);
    ReadNumber(frame, "OPTION", "IGNORE8910", s.Ignore8910);
    ReadNumber(frame, "OPTION", "NOCHECKIVT", s.NoCheckIvt);
    ReadBoundedNumber(frame, "OPTION", "WRITEFLASHDATADELAY", s.WriteFlashDataDelay,
                      setting_limits::kRequestPauseMs);
    ReadNumber(frame, "OPTION", "RETURNCODETYPE", s.ReturnCodeType);
    ReadNumber(frame, "OPTION", "SPECIALLYBINSIZEFOR5180", s.SpecialBinSizeKb);
    ReadBoundedNumber(frame, "OPTION", "MAXSTATECUNT", s.MaxStateCount, setting_limits::kMaxStateCount);
    ReadBoundedNumber(frame, "OPTION", "MAXSCANDEVICE", s.MaxScanDevice, setting_limits::kMaxScanDevice);
    ReadMainTargetPid(frame, s.MainTargetPID);
    ReadNumber(frame, "OPTION", "NOCHECKCLOCKMATCH", s.NoCheckClockMatch);
    ReadNumber(frame, "OPTION", "KILLTASK", s.KillTask);
    ReadBoundedNumber(frame, "OPTION", "ALLHIDCOMMANDDELAY", s.AllHidCommandDelay,
                      setting_limits::kRequestPauseMs);
    ReadReportId(frame, s.ReportId);
}

}  // namespace nuv
