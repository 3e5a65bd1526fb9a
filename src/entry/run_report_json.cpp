/*
 * Builds the JSON run report and writes it where --report names it. nlohmann's ordered_json keeps
 * keys in insertion order, so the output follows the order in which the code adds them.
 * RunReportDocument fills the document from the Program's report, session and host after a run.
 * RunReportBeforeStart builds the same top-level keys with empty values for a run that never
 * reached the program. Both share Document for the header and Text for serializing. WriteReport
 * writes to a scratch file and then replaces the target. The path is parsed from the host's
 * arguments on each write.
 */
#include "entry/run_report_json.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/outcome_table.h"
#include "entry/program_options.h"
#include "entry/program_version.h"
#include "ui/program.h"

namespace nuv {

namespace {

using Json = nlohmann::ordered_json;

// The fields are zero-padded to fixed widths, so month 3 prints as "03". The trailing Z is correct
// only because every caller passes a UTC time.
std::string IsoUtc(const LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

// Prints four upper-case hex digits, so 0x1A becomes "001A".
std::string Hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// Joins the arguments with single spaces and no quoting. No arguments gives an empty string.
std::string CommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) line += (line.empty() ? "" : " ") + arg;
    return line;
}

const char* FamilyName(wire::Family family) {
    switch (family) {
        case wire::Family::Default: return "default";
        case wire::Family::FF85: return "FF85";
        case wire::Family::FF89: return "FF89";
        case wire::Family::FF52: return "FF52";
    }
    // Reached only for a value outside the four listed families.
    return "default";
}

// An absent value becomes JSON null, not a missing key, so every report has the same keys.
template <typename T>
Json OrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json OutcomeJson(uint8_t exitCode, uint32_t processExitCode) {
    // A code missing from the outcome table is reported with the name "Unknown" and an empty
    // meaning.
    const Outcome* outcome = FindOutcome(exitCode);
    return {{"exitCode", exitCode},
            {"name", outcome != nullptr ? std::string(outcome->name) : "Unknown"},
            {"meaning", outcome != nullptr ? PlainText(outcome->situation) : ""},
            {"processExitCode", processExitCode}};
}

Json ProgramJson(const Host& host) {
    return {{"name", "NUVDravFlasher"}, {"version", NUV_VERSION_TEXT}, {"commandLine", CommandLine(host.args)}};
}

Json TimeJson(const LocalTime& startUtc, const LocalTime& endUtc, uint32_t durationMs) {
    return {{"start", IsoUtc(startUtc)}, {"end", IsoUtc(endUtc)}, {"durationMs", durationMs}};
}

Json ImageJson(const std::optional<ImageFacts>& image) {
    if (!image) return nullptr;
    return {{"path", image->path},       {"size", image->size},     {"sha256", image->sha256},
            {"versionText", image->versionText}, {"layout", image->layout}, {"checksumRow", OrNull(image->checksumRow)}};
}

Json DeviceJson(const Program& program) {
    const DeviceFacts& device = program.report.device;
    const DeviceKind& kind = program.session.deviceKind;
    // The vendorId, productId and versionNumber keys are always present. They stay null unless the
    // device matched, and are then overwritten with hex text below. An empty hardwareId becomes
    // null.
    Json json = {{"found", device.matched},
                 {"family", FamilyName(kind.family)},
                 {"variantDD", kind.VariantDD},
                 {"chipClass", OrNull(device.chipClass)},
                 {"vendorId", nullptr},
                 {"productId", nullptr},
                 {"versionNumber", nullptr},
                 {"revision", OrNull(device.revision)},
                 {"hardwareId", device.hardwareId.empty() ? Json(nullptr) : Json(device.hardwareId)},
                 {"hardwareIds", device.hardwareIds},
                 {"versionBefore", OrNull(device.versionBefore)},
                 {"versionAfter", OrNull(device.versionAfter)}};
    if (device.matched) {
        json["vendorId"] = Hex4(device.vendorId);
        json["productId"] = Hex4(device.productId);
        json["versionNumber"] = Hex4(device.versionNumber);
    }
    return json;
}

Json StepsJson(const RunReport& report) {
    Json steps = Json::array();
    // A tally is paired with kReportStepNames by index, so the two must list the steps in the same
    // order. Steps never attempted are left out.
    for (size_t i = 0; i < report.steps.size(); ++i) {
        const StepTally& tally = report.steps[i];
        if (tally.attempts == 0) continue;
        steps.push_back({{"step", kReportStepNames[i]},
                         {"attempts", tally.attempts},
                         {"failures", tally.failures},
                         {"durationMs", tally.durationMs}});
    }
    return steps;
}

Json TransfersJson(const RunReport& report) {
    Json failed = Json::object();
    // Each kind becomes one key; if a kind appeared twice, the later count would replace the
    // earlier one.
    for (const auto& [kind, count] : report.failedRequests) failed[kind] = count;
    return {{"retries", report.transferRetries}, {"failedRequests", failed}, {"refusedAnswers", report.refusedAnswers}};
}

// The head that both documents share. Its keys come first in the output, in the order written
// here.
Json Document(Json outcome, const Host& host, Json time) {
    return {{"schema", "nuvdravflasher-run-report"},
            {"schemaVersion", kRunReportSchemaVersion},
            {"program", ProgramJson(host)},
            {"outcome", std::move(outcome)},
            {"time", std::move(time)}};
}

// Paths and version texts come from files and devices: bytes that are not
// UTF-8 are replaced, never a reason to lose the report.
std::string Text(const Json& document) {
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The options are parsed again from the host's arguments. If parsing fails or no --report was
// given, no report is written.
std::optional<std::string> ReportPath(const Host& host) {
    ProgramOptions options;
    std::string error;
    if (!ReadProgramOptions(host.args, options, error) || options.reportFile.empty()) return std::nullopt;
    return options.reportFile;
}

void WriteReport(Host& host, const std::string& path, const std::string& text) {
    const std::string partial = RunReportScratchPath(path);
    std::string reason;
    // Made afresh: a file already there under that name (another name of
    // someone's file) is never written through.
    if (host.files.WriteNewFile(partial, text, reason) && host.files.ReplaceFile(partial, path, reason)) return;
    // If either the write or the replace failed, the scratch file is removed, ignoring any removal
    // error, and the failing step's reason is printed.
    std::string ignored;
    host.files.RemoveFile(partial, ignored);
    host.system.WriteStderr("Cannot write the run report " + path + " - " + reason + "\n");
}

}  // namespace

// EndRunningSteps runs first so that steps still open are closed at the same end tick the duration
// uses. The subtraction is unsigned and survives a tick-counter wrap: a start of 4294967000 and an
// end of 200 give 496 ms.
std::string RunReportDocument(Program& program, uint32_t processExitCode) {
    RunReport& report = program.report;
    Clock& clock = program.host.clock;
    const uint32_t end = clock.TickCount();
    report.EndRunningSteps(end);
    Json document = Document(OutcomeJson(program.exitCode, processExitCode), program.host,
                             TimeJson(report.startUtc, clock.UtcNow(), end - report.startTick));
    document["image"] = ImageJson(report.image);
    document["device"] = DeviceJson(program);
    document["steps"] = StepsJson(report);
    document["transfers"] = TransfersJson(report);
    document["resultLog"] = {{"path", OrNull(report.resultLogPath)}, {"written", report.resultLogWritten}};
    // A value that never reached the record is no value of it.
    const Json recorded = report.versionRecordWritten ? OrNull(report.versionRecord) : Json(nullptr);
    document["versionRecord"] = {{"written", report.versionRecordWritten}, {"value", recorded}};
    // The replay key is added only when the report holds a lateness function.
    if (report.replayMaxLatenessMs) document["replay"] = {{"maxLatenessMs", report.replayMaxLatenessMs()}};
    return Text(document);
}

// One clock reading serves as both start and end, so the duration is 0. The transfers and the
// other sections carry zero or null values, keeping the document in the same shape as a full
// report.
std::string RunReportBeforeStart(Host& host, uint8_t exitCode, uint32_t processExitCode) {
    const LocalTime now = host.clock.UtcNow();
    Json document = Document(OutcomeJson(exitCode, processExitCode), host, TimeJson(now, now, 0));
    document["image"] = nullptr;
    document["device"] = nullptr;
    document["steps"] = Json::array();
    document["transfers"] = {{"retries", 0}, {"failedRequests", Json::object()}, {"refusedAnswers", 0}};
    document["resultLog"] = {{"path", nullptr}, {"written", false}};
    document["versionRecord"] = {{"written", false}, {"value", nullptr}};
    return Text(document);
}

// For example, "out.json" becomes "out.json.partial".
std::string RunReportScratchPath(const std::string& path) { return path + ".partial"; }

void WriteRunReportIfAsked(Program& program, uint32_t processExitCode) {
    if (const std::optional<std::string> path = ReportPath(program.host))
        WriteReport(program.host, *path, RunReportDocument(program, processExitCode));
}

void WriteRunReportBeforeStartIfAsked(Host& host, uint8_t exitCode, uint32_t processExitCode) {
    if (const std::optional<std::string> path = ReportPath(host))
        WriteReport(host, *path, RunReportBeforeStart(host, exitCode, processExitCode));
}

}  // namespace nuv
