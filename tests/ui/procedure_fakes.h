// Procedures that only record their call and leave an exit code, for tests
// of what starts them and what follows.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/program.h"

namespace nuv::testing {

struct ProcedureCall {
    ConnectionState connection;   // what the machine left for the procedure
    int64_t imageSize;
    int unit;                     // the docked unit, where the test tells
};

struct FakeProcedures {
    // Puts recording fakes in the program's procedure table.
    explicit FakeProcedures(Program& program, uint8_t exitCode = 0) : exitCode(exitCode) {
        ProcedureEntries& entries = program.procedureEntries;
        entries.firmwareUpdate = [this](ProcedureContext& c) { Record(firmwareUpdates, c); };
        entries.loadCodeFlow = [this](ProcedureContext& c) { Record(loadCodeFlows, c); };
        entries.parameterUpdate = [this](ProcedureContext& c) { Record(parameterUpdates, c); };
    }

    std::vector<ProcedureCall> firmwareUpdates, loadCodeFlows, parameterUpdates;
    uint8_t exitCode;
    std::function<int()> unitNow = [] { return 0; };
    std::function<void(ProcedureContext&)> during;   // runs while the procedure is active

private:
    void Record(std::vector<ProcedureCall>& calls, ProcedureContext& context) {
        context.active = true;
        calls.push_back({context.session.connectionState, context.image.Size(), unitNow()});
        if (during) during(context);
        context.frame.exitCode = exitCode;
        context.active = false;
    }
};

}  // namespace nuv::testing
