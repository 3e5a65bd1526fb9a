#include "entry/program_options.h"

#include <utility>

#include "app/exit_code.h"
#include "entry/console_run.h"
#include "entry/entry.h"
#include "entry/run_record.h"
#include "entry/run_report_json.h"
#include "entry/simulated_run.h"
#include "entry/update_lock.h"
#include "entry/usage_text.h"
#include "platform/ini_profile_reader.h"
#include "sim/description_files.h"
#include "sim/description_reader.h"
#include "sim/device_services_relay.h"
#include "sim/hub_description.h"
#include "sim/replay_services.h"
#include "sim/simulated_host.h"
#include "ui/program.h"

namespace nuv {

namespace {

const std::string kSimulate = "--simulate=";
const std::string kVirtualTime = "--virtual-time";
const std::string kHelp = "--help";
const std::string kVersion = "--version";
const std::string kReport = "--report=";
const std::string kWindowsHelp = "/?";
const std::string kRecord = "--record=";

// The files the options ask the run to write besides its own.
std::vector<sim::OutputOption> OutputsOf(const ProgramOptions& options) {
    std::vector<sim::OutputOption> outputs;
    if (!options.recordFile.empty()) outputs.push_back({"--record", options.recordFile, ""});
    if (!options.reportFile.empty())
        outputs.push_back({"--report", options.reportFile, RunReportScratchPath(options.reportFile)});
    return outputs;
}

// What no file the run is asked to write may be, with the locks of the guarded files.
sim::ProgramPlaces PlacesOf(NativeHost& native, const std::vector<std::string>& guarded) {
    const Host& host = native.host();
    return {host.exeDir, host.workDir, native.OwnFilesOf(guarded)};
}

uint32_t Refuse(std::ostream& errors, const std::string& line) {
    errors << line << '\n';
    return exit_codes::kOptionsRefused;
}

// The described hub on the real host and its clock.
uint32_t RunOnRealTime(NativeHost& native, sim::DeviceServicesRelay& relay, const sim::HubDescription& description,
                       const std::string& recordFile, std::ostream& errors) {
    sim::SimulatedSensorHub hub(native.host().clock);
    std::string error;
    if (!sim::SetUpHub(description, hub, error)) return Refuse(errors, error);
    relay.SetTarget(hub.services());
    const uint32_t code = RunOnNativeHostRecorded(native, recordFile, errors);
    relay.SetTarget(std::nullopt);
    sim::NoteHowDevicesAreLeft(hub);
    if (!sim::SaveHubFlash(description, hub, error)) return Refuse(errors, error);
    return code;
}

// The whole run on virtual time and headless; the real host takes what the
// program wrote to its standard streams, and the line that says how the run ended.
uint32_t RunOnVirtualTime(NativeHost& native, std::vector<std::string> args, const sim::HubDescription& description,
                          const std::string& recordFile, std::ostream& errors) {
    Host& real = native.host();
    sim::SimulatedHost rig(real.exeDir, std::move(args));
    std::string error;
    if (!sim::SetUpHub(description, rig.hub, error)) return Refuse(errors, error);
    // A record to replay answers in the hub's place.
    std::optional<sim::ReplayServices> replay;
    if (!description.replayFile.empty()) {
        replay.emplace(description.replay, description.replayFile, rig.virtualHost.clock);
        rig.AnswerWith(replay->services());
    }
    IniProfileReader profiles(real.files);
    Host host = VirtualTimeHost(real, rig, profiles);
    // As a service stop or Ctrl+C would arrive at a real run.
    for (const uint32_t at : description.closeAtMs)
        rig.virtualHost.loop.ScheduleInput(rig.virtualHost.clock.TickCount() + at, {EventKind::CloseRequest, 0, "", 0});
    RunRecord record(recordFile, host, sim::RecordClock::Virtual, errors);
    Program program(record.host());
    if (replay) program.report.replayMaxLatenessMs = [&replay] { return replay->replay().maxLatenessMs(); };
    SimulatedRunEnd end = RunOnVirtualClock(program, rig.virtualHost.loop, description.endAfterMs);
    if (replay) end = EndOfReplay(program, replay->replay(), std::move(end));
    record.Finish();
    real.system.WriteStdout(rig.virtualHost.system.stdoutText);
    real.system.WriteStderr(rig.virtualHost.system.stderrText);
    uint32_t code = end.exitCode;
    sim::NoteHowDevicesAreLeft(rig.hub);
    if (!sim::SaveHubFlash(description, rig.hub, error)) code = Refuse(errors, error);
    errors << end.line << '\n';
    return code;
}

}  // namespace

bool ReadProgramOptions(const std::vector<std::string>& args, ProgramOptions& options, std::string& error) {
    ProgramOptions read;
    for (const std::string& arg : args) {
        if (arg == kWindowsHelp) read.help = true;
        if (arg.rfind("--", 0) != 0) continue;
        if (arg == kHelp) {
            read.help = true;
        } else if (arg == kVersion) {
            read.version = true;
        } else if (arg.rfind(kSimulate, 0) == 0 && arg.size() > kSimulate.size()) {
            read.simulateFile = arg.substr(kSimulate.size());
        } else if (arg.rfind(kReport, 0) == 0 && arg.size() > kReport.size()) {
            read.reportFile = arg.substr(kReport.size());
        } else if (arg.rfind(kRecord, 0) == 0 && arg.size() > kRecord.size()) {
            read.recordFile = arg.substr(kRecord.size());
        } else if (arg == kVirtualTime) {
            read.virtualTime = true;
        } else {
            error = "Unknown option: " + arg;
            return false;
        }
    }
    if (read.virtualTime && read.simulateFile.empty()) {
        error = "--virtual-time needs --simulate=FILE";
        return false;
    }
    options = std::move(read);
    return true;
}

uint32_t RunWithProgramOptions(std::vector<std::string> args, const NativeHostFactory& makeHost, std::ostream& out,
                               std::ostream& errors) {
    ProgramOptions options;
    std::string error;
    if (!ReadProgramOptions(args, options, error)) return Refuse(errors, error);
    if (options.help || options.version) {
        out << (options.help ? UsageText() : VersionText() + "\n") << std::flush;
        return exit_codes::kSuccess;   // the outcome table's row 0 names these two
    }
    if (options.simulateFile.empty()) {
        std::unique_ptr<NativeHost> native = makeHost(std::move(args), std::nullopt);
        // Checked before the lock: even "another update is running" writes its report.
        if (!sim::CheckOutputOptions(OutputsOf(options), nullptr, PlacesOf(*native, {}), error))
            return Refuse(errors, error);
        if (!TakeUpdateLock(*native, {}, errors)) return AnotherUpdateRunning(*native);
        native->RecoverDevices();
        return RunOnNativeHostRecorded(*native, options.recordFile, errors);
    }
    sim::HubDescription description;
    if (!sim::LoadHubDescription(options.simulateFile, description, error)) return Refuse(errors, error);
    if (!options.virtualTime && !description.closeAtMs.empty())
        return Refuse(errors, sim::DescriptionErrorLine(description.file, "[SIMULATION] CLOSEAT needs --virtual-time; "
                                                                          "a real-time run is stopped with a signal"));
    if (!options.virtualTime && !description.replayFile.empty())
        return Refuse(errors, sim::DescriptionErrorLine(description.file, "[SIMULATION] REPLAY needs --virtual-time"));
    sim::DeviceServicesRelay relay;
    std::unique_ptr<NativeHost> native =
        makeHost(args, options.virtualTime ? std::nullopt : std::optional<DeviceServices>(relay.services()));
    // The lock guards the hub's files, not the machine, so simulated hubs run
    // side by side. A hub that keeps nothing in files needs none.
    std::vector<std::string> guarded;
    for (const sim::NamedFile& named : description.namedFiles) guarded.push_back(named.path);
    if (!options.recordFile.empty()) guarded.push_back(options.recordFile);
    const sim::ProgramPlaces places = PlacesOf(*native, guarded);
    // The options' files are only compared, before the lock: even "another
    // update is running" writes its report.
    if (!sim::CheckOutputOptions(OutputsOf(options), &description, places, error)) return Refuse(errors, error);
    // Taken before the check below touches the hub's files.
    if (!guarded.empty() && !TakeUpdateLock(*native, guarded, errors)) return AnotherUpdateRunning(*native);
    // The files the run will write are checked where the host keeps its own.
    if (!sim::CheckNamedFiles(description, places, error)) return Refuse(errors, error);
    return options.virtualTime ? RunOnVirtualTime(*native, std::move(args), description, options.recordFile, errors)
                               : RunOnRealTime(*native, relay, description, options.recordFile, errors);
}

}  // namespace nuv
