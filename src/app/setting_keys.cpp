/*
 * Defines the single key table of DRAV.ini and hands it out as a span, in reading order. Each row
 * names when the key is read, its section and key, and the Settings field it fills. A row may also
 * give an upper limit, ask for "0x" before plain hex digits, or name a RuntimeSettings copy that
 * takes the value too.
 */
#include "app/setting_keys.h"

namespace nuv {

namespace {

using R = KeyReading;
using S = Settings;
using RS = RuntimeSettings;
namespace limits = setting_limits;

// DOCKINGBURN and the CLOSEAPP keys are read before the switches, so ApplySwitches can see
// DockingBurn, and its "/S" and docking rules override the file's CLOSEAPP values in the run-time
// copies. MAIN HWID appears twice. Before the switches it fills the single MainHWid. After them it
// fills the ExtraHWids table from HWID1 to HWID16. MAINTARGETPID alone is read as plain hex
// digits.
const SettingKey kSettingKeys[] = {
    {R::Display, "MESSAGE", "ENABLE", &S::ShowTrace},
    {R::Display, "OPTION", "TITLENAME", &S::ProgramName},

    {R::BeforeSwitches, "MAIN", "HWID", &S::MainHWid, kNoLimit, false, &RS::MainHWid},
    {R::BeforeSwitches, "BOOT", "HWID", &S::BootHWid},
    {R::BeforeSwitches, "DEVICE", "MAININDEX", &S::MainIndex},
    {R::BeforeSwitches, "DEVICE", "REMOVERESCAN", &S::RemoveRescan},
    {R::BeforeSwitches, "DEVICE", "CHECKSUMMODE", &S::ChecksumMode},
    {R::BeforeSwitches, "DEVICE", "NEEDERASE", &S::NeedErase},
    {R::BeforeSwitches, "DEVICE", "DOCKINGBURN", &S::DockingBurn},
    {R::BeforeSwitches, "DELAY", "MSEC", &S::DelayMs, limits::kDelayMs},
    {R::BeforeSwitches, "CLOSEAPP", "PASS", &S::CloseOnPass, kNoLimit, false, &RS::CloseOnPass},
    {R::BeforeSwitches, "CLOSEAPP", "FAIL", &S::CloseOnFail, kNoLimit, false, &RS::CloseOnFail},

    {R::AfterSwitches, "MAIN", "HWID", &S::ExtraHWids},
    {R::AfterSwitches, "CHECKVERSION", "PROJECTNAME", &S::ProjectNames},
    {R::AfterSwitches, "CHECKVERSION", "DONOTUPDATETHESAMEVERSION", &S::DoNotUpdateSameVersion},
    {R::AfterSwitches, "DEVICE", "PROGRAMFAILRETRY", &S::ProgramFailRetry, limits::kProgramFailRetry},
    {R::AfterSwitches, "OPTION", "PELMORA_BCDDEVICE", &S::BcdDevice},
    {R::AfterSwitches, "OPTION", "PELMORA_DEFAULTPATCH", &S::DefaultPatch},
    {R::AfterSwitches, "OPTION", "PELMORA_OTHERHWID", &S::OtherHWids},
    {R::AfterSwitches, "OPTION", "PELMORA_UPDATEBUTTON", &S::UpdateButton},
    {R::AfterSwitches, "OPTION", "IGNORE8910", &S::Ignore8910},
    {R::AfterSwitches, "OPTION", "NOCHECKIVT", &S::NoCheckIvt},
    {R::AfterSwitches, "OPTION", "WRITEFLASHDATADELAY", &S::WriteFlashDataDelay, limits::kRequestPauseMs},
    {R::AfterSwitches, "OPTION", "RETURNCODETYPE", &S::ReturnCodeType},
    {R::AfterSwitches, "OPTION", "SPECIALLYBINSIZEFOR5180", &S::SpecialBinSizeKb},
    {R::AfterSwitches, "OPTION", "MAXSTATECUNT", &S::MaxStateCount, limits::kMaxStateCount},
    {R::AfterSwitches, "OPTION", "MAXSCANDEVICE", &S::MaxScanDevice, limits::kMaxScanDevice},
    {R::AfterSwitches, "OPTION", "MAINTARGETPID", &S::MainTargetPID, kNoLimit, true},
    {R::AfterSwitches, "OPTION", "NOCHECKCLOCKMATCH", &S::NoCheckClockMatch},
    {R::AfterSwitches, "OPTION", "KILLTASK", &S::KillTask},
    {R::AfterSwitches, "OPTION", "ALLHIDCOMMANDDELAY", &S::AllHidCommandDelay, limits::kRequestPauseMs},
    {R::AfterSwitches, "MAIN", "REPORTID", &S::ReportId, kNoLimit, false, &RS::ReportId},
};

}  // namespace

// The span covers the whole array, whose size comes from its initializer, so a new row is seen
// with no other change.
std::span<const SettingKey> SettingKeys() { return kSettingKeys; }

}  // namespace nuv
