/*
 * Takes the state that one cut firmware update leaves and replaces each stored pending record with
 * every shorter prefix of its value and with byte-garbled forms. Every variant is then run as a
 * second run on the same device and on one repaired with a newer version. GarbledRecordsApply
 * limits this to scenarios whose rules read those records, and Printable renders values for
 * reports.
 */
#include "reliability/garbled_records.h"

#include <cstdio>

#include "reliability/fault_sweep.h"

namespace nuv::reliability {

namespace {

// Cut after the version page: the device shows the new version over old code.
const char* const kCut = "PROGRAM #56 THENUNPLUG";
// run.records is keyed by this backslash path, and storeFiles by the slash path under the hive;
// both are kept in step.
const char* const kKey = "SOFTWARE\\NUV\\DRAV\\";
const char* const kStoreKey = "HKEY_LOCAL_MACHINE/SOFTWARE/NUV/DRAV/";

// Every shorter part of the value, and the value with bytes no writer puts there.
std::vector<std::string> Garblings(const std::string& whole) {
    std::vector<std::string> all;
    for (size_t length = 0; length < whole.size(); ++length) all.push_back(whole.substr(0, length));
    if (!whole.empty()) all.push_back(whole.substr(0, whole.size() - 1) + "\xFF");
    all.push_back("\xFF\xFE" + whole);
    return all;
}

}  // namespace

bool GarbledRecordsApply(const SweepScenario& scenario) {
    return scenario.firmwareUpdate && (scenario.versionRule || scenario.otherBoard);
}

std::vector<GarbledCase> RunGarbledRecords(const SweepScenario& scenario, const std::string& folder, uint32_t sample) {
    // One cut run serves every case; only the record being garbled differs between them.
    const CaseResult cut = RunCase(scenario, kCut, false, folder);
    std::vector<GarbledCase> cases;
    for (const char* record : {"FWVerPending", "FWVerPendingBoard"}) {
        const auto found = cut.run.records.find(std::string(kKey) + record);
        if (found == cut.run.records.end()) continue;
        const std::vector<std::string> values = Garblings(found->second);
        // sample must be at least 1 for the loop to advance. With 3, values 0, 3, 6 and so on are
        // taken.
        for (size_t i = 0; i < values.size(); i += sample) {
            const std::string& value = values[i];
            RunRecord garbled = cut.run;
            garbled.records[found->first] = value;
            // The store file is overwritten only where the cut run left one, so no file is added.
            if (garbled.storeFiles.count(std::string(kStoreKey) + record))
                garbled.storeFiles[std::string(kStoreKey) + record] = value;
            const FailedRun failed{FaultKeys(scenario, kCut, false), std::nullopt, &garbled, garbled.flash};
            // Each sampled value yields two cases, one per situation.
            for (SecondRun situation : {SecondRun::SameDevice, SecondRun::RepairedNewer})
                cases.push_back({record, value, RunSecond(scenario, situation, failed, folder)});
        }
    }
    return cases;
}

// Bytes 0x20 to 0x7E are kept; others become upper-case \xNN, e.g. a newline gives "\x0A". Five
// characters with the terminator fit in escaped.
std::string Printable(const std::string& value) {
    std::string text;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned{byte});
            text += escaped;
        }
    }
    return text;
}

}  // namespace nuv::reliability
