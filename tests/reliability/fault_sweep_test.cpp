// The sweep's clean run after a failure must start from the device as the
// failed run left it, or it would recover devices that a user could not.
#include "reliability/fault_sweep.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/request_rules.h"

namespace nuv::reliability {
namespace {

TEST(FaultSweep, CleanRunAfterAFailureStartsFromTheDeviceAsLeft) {
    const std::vector<SweepScenario> scenarios = SweepScenarios();
    const SweepScenario& update = *FindScenario(scenarios, "default");
    const struct {
        const char* rule;
        bool replugged;
        const char* modeAfter;   // the clean run's start mode
    } cases[] = {
        // Failed in flash mode, where the program leaves it.
        {"ERASE #1 FAIL", false, "MODE=FLASH"},
        // Unplugged for good with its first page written: plugged in again, it boots its application area.
        {"PROGRAM #56 THENUNPLUG", false, "MODE=APPLICATION"},
        // Unplugged right after its erase and plugged in again: nothing to boot.
        {"ERASE #1 THENUNPLUG", true, "MODE=FLASH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        RunFolder folder("sweep-test");
        const CaseResult result = RunCase(update, c.rule, c.replugged, folder.path());
        EXPECT_EQ(result.run.exitCode, 16u) << result.run.errors;
        ASSERT_TRUE(result.recoveryTried);
        EXPECT_NE(result.recoveryHubText.find(c.modeAfter), std::string::npos) << result.recoveryHubText;
        EXPECT_TRUE(result.recovered) << result.recovery.errors;
        EXPECT_TRUE(result.problems.empty()) << result.problems.front();
    }
}

// Every rule the sweep writes is one the simulated hub takes (a refused
// description would end the run with exit 2 and test nothing), and each
// request with an answer gets the answer faults.
TEST(FaultSweep, EveryRuleItWritesIsOneTheHubTakes) {
    const char* kinds[] = {"HANDSHAKE", "FLASHENTRY", "PARAMETER", "READMEMORY", "WRITEMEMORY", "CLEAR",
                           "LOAD",      "ERASE",      "PROGRAM",   "FINISH",     "CHECKSUM",    "READFLASH"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const RequestSite site{kind, 3, "", 0, false};
        for (SweepFault fault : AllSweepFaults()) {
            const auto rule = FaultRule(site, fault);
            if (!rule) continue;
            sim::RequestRule parsed;
            std::string why;
            EXPECT_TRUE(sim::ParseRequestRule(*rule, parsed, why)) << *rule << ": " << why;
        }
        const bool answered = std::string("HANDSHAKE PARAMETER READMEMORY CHECKSUM READFLASH").find(kind) != std::string::npos;
        EXPECT_EQ(FaultRule(site, SweepFault::Stale).has_value(), answered);
        if (answered) {
            EXPECT_TRUE(FaultRule(site, SweepFault::Corrupt).has_value());
        }
    }
}

}  // namespace
}  // namespace nuv::reliability
