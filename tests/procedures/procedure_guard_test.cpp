// An error that escapes a procedure mid-write (here memory running out while
// the progress is shown) must end it as its failure, never with the code an
// earlier outcome left: the flash may be erased or half written.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "procedures/firmware_images.h"
#include "procedures/firmware_update.h"
#include "procedures/load_code_flow.h"
#include "procedures/parameter_update.h"
#include "procedures/procedure_rig.h"

namespace nuv {
namespace {

using testing::Bytes;
using testing::ProcedureRig;
using Lines = std::vector<std::string>;

constexpr DeviceKind kDefault{};
constexpr DeviceKind kFF89{wire::Family::FF89};

Bytes LoadCodeBlock() {
    Bytes block = testing::FilledImage(1024, 5);
    const uint8_t header[] = {0x10, 0x89, 0x00, 0x04, 0x00, 0x1C};
    std::copy(std::begin(header), std::end(header), block.begin());
    return block;
}

// A parameter file of the default hub's 200-byte area.
Bytes ParameterFile() {
    Bytes file = testing::FilledImage(1024, 11);
    const uint8_t header[] = {0x80, 0x51, 200, 0};
    std::copy(std::begin(header), std::end(header), file.begin());
    return file;
}

TEST(ProcedureGuard, AnErrorMidWriteEndsTheProcedureAsItsFailure) {
    const struct {
        const char* name;
        void (*procedure)(ProcedureContext&);
        sim::Family family;
        sim::HubMode mode;
        Bytes image;
        uint8_t exitCode;
    } cases[] = {
        {"firmware update", FirmwareUpdate, sim::Family::Default, sim::HubMode::Flash, testing::FirmwareImage(129024),
         16},
        {"load-code flow", LoadCodeFlow, sim::Family::FF89, sim::HubMode::Flash, LoadCodeBlock(), 16},
        {"parameter update", ParameterUpdate, sim::Family::Default, sim::HubMode::Application, ParameterFile(), 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::HubConfig config = sim::DefaultHubConfig(c.family, c.mode);
        if (c.mode == sim::HubMode::Flash) config.flash = testing::OldFlash(testing::FirmwareImage(129024));
        ProcedureRig rig(config);
        rig.frame.settings.RemoveRescan = 0;
        rig.frame.runtime.CloseOnFail = 1;
        if (c.mode == sim::HubMode::Flash)
            rig.ConnectFlash(c.family == sim::Family::FF89 ? kFF89 : kDefault);
        else
            rig.ConnectApplication();
        rig.image.bytes = c.image;
        rig.frame.exitCode = 0;   // an earlier run's success must not survive
        rig.window.onProgress = [] { throw std::bad_alloc(); };

        c.procedure(rig.context);

        EXPECT_EQ(rig.frame.exitCode, c.exitCode);
        EXPECT_EQ(rig.ResultLog(), (Lines{"std::bad_alloc", "Failure"}));
        EXPECT_EQ(rig.window.closes, 1);
        EXPECT_FALSE(rig.context.active) << "a later procedure can start";
        EXPECT_EQ(rig.window.sessionEndHolds, (std::vector<bool>{true, false})) << "the session may end again";
    }
}

}  // namespace
}  // namespace nuv
