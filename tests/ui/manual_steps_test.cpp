// Browse (Button1Click), Upgrade Parameters (Button4Click) and the image's
// version line, on a program whose device is a simulated hub.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "image/checksum_rules.h"
#include "image/image_builder.h"
#include "platform/temp_folder.h"
#include "protocol/device_modes.h"
#include "sim/simulated_host.h"
#include "ui/button1_click.h"
#include "ui/button4_click.h"
#include "ui/program.h"
#include "ui/show_image_version.h"

namespace nuv {
namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// Members are initialised in declaration order: folder before rig, which is rooted at
// folder.path(), and rig before program, which uses rig.host(). The constructor clears operator
// messages, so tests see only the lines written by the step under test.
struct SimProgramInFolder {
    SimProgramInFolder() { program.operatorMessages.Clear(); }
    // Starts from the family and mode defaults and overrides only the three identification bytes,
    // {0x81, 0x75, 0} unless given.
    void AddDevice(sim::Family family, sim::HubMode mode, std::array<uint8_t, 3> identification = {0x81, 0x75, 0}) {
        sim::HubConfig config = sim::DefaultHubConfig(family, mode);
        config.identification = identification;
        rig.hub.AddDevice(config);
    }
    // The dialog returns this file, written with these bytes.
    void ChooseFile(const std::string& name, const Bytes& bytes) {
        const std::string path = folder.Write(name, std::string(bytes.begin(), bytes.end()));
        // The hook records the filter it is passed and always returns the written file, so the
        // filter can be checked after any Browse.
        program.form.runOpenDialog = [path, this](const std::string& filter) {
            filterSeen = filter;
            return std::optional<std::string>(path);
        };
    }
    testing::TempFolder folder;
    sim::SimulatedHost rig{folder.path()};
    Program program{rig.host()};
    std::string filterSeen;
};

// Builds an image of size bytes sealed with the given checksum row through testing::SealedImage.
Bytes Sealed(size_t size, const std::optional<ChecksumRow>& row) { return testing::SealedImage(size, *row); }

// firmwareStep is Button2's expected enabled state, parameterStep Button4's, and lines the exact
// operator messages.
struct BrowseCase {
    const char* name;
    Bytes image;
    bool device;                  // a device in flash mode is matched
    std::array<uint8_t, 3> identification;
    bool firmwareStep, parameterStep;
    Lines lines;
};

TEST(Button1Click, LoadsChecksAndOffersTheNextStep) {
    // Flipping the low bit of one byte after sealing keeps size and row but breaks the checksum.
    Bytes corrupt = Sealed(129024, ChecksumRow1(129024));
    corrupt[0x3000] ^= 1;
    const std::array<uint8_t, 3> plain{0x81, 0x75, 0}, classOne{0x89, 0x12, 0x03};
    const BrowseCase cases[] = {
        {"126 KB image", Sealed(129024, ChecksumRow1(129024)), true, plain, true, false, {}},
        {"checksum error", corrupt, true, plain, false, false, {"Checksum Error."}},
        {"no device matched", Sealed(129024, ChecksumRow1(129024)), false, plain, false, false, {}},
        {"parameter file", Bytes(1024, 0x80), true, plain, false, true, {}},
        // The fixed-position row starts at 0x400 for the chip class read in flash mode.
        {"fixed-position image, chip class 1", Sealed(32768, ChecksumRow4(32768, 1)), true, classOne, true, false, {}},
        {"fixed-position image, summed for the wrong class", Sealed(32768, ChecksumRow4(32768, 0)), true, classOne,
         false, false, {"Checksum Error."}},
    };
    for (const BrowseCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimProgramInFolder f;
        if (c.device) {
            f.AddDevice(c.identification[0] == 0x89 ? sim::Family::FF89 : sim::Family::Default, sim::HubMode::Flash,
                        c.identification);
            // An identification starting 0x89 connects as FlashFF89, others as Flash.
            // enterFlashMode is cleared and messages are emptied again so the connection leaves no
            // output in the expected lines.
            ConnectDevice(f.program.session, c.identification[0] == 0x89 ? DeviceMode::FlashFF89 : DeviceMode::Flash);
            f.program.allowedSteps.enterFlashMode = false;
            f.program.operatorMessages.Clear();
        }
        f.ChooseFile("image.bin", c.image);

        Button1Click(f.program);

        EXPECT_EQ(f.filterSeen, "[*.bin]|*.bin|*.*|*.*");
        EXPECT_EQ(f.program.form.Edit1.caption, f.folder.Path("image.bin"));
        EXPECT_EQ(f.program.imageStream.bytes, c.image);   // kept also after a checksum error
        EXPECT_EQ(f.program.form.Button2.enabled, c.firmwareStep);
        EXPECT_EQ(f.program.form.Button4.enabled, c.parameterStep);
        // A parameter file moves GroupBox4 up to GroupBox2's top; every other case leaves it at
        // 480.
        EXPECT_EQ(f.program.form.GroupBox4.top, c.parameterStep ? f.program.form.GroupBox2.top : 480);
        EXPECT_EQ(f.program.operatorMessages.lines, c.lines);
    }
}

TEST(Button1Click, CancelNoDialogOrARunningProcedureChangeNothing) {
    SimProgramInFolder f;
    // Three attempts follow: a cancelled dialog (empty optional), no dialog hook at all, and a
    // readable file chosen while a procedure is active. After all three, bytes, caption and
    // messages must be as they were.
    f.program.imageStream.bytes = Bytes(1024, 1);
    f.program.form.runOpenDialog = [](const std::string&) { return std::optional<std::string>(); };
    Button1Click(f.program);
    f.program.form.runOpenDialog = nullptr;
    Button1Click(f.program);
    f.ChooseFile("other.bin", Bytes(129024, 2));
    f.program.procedures.active = true;
    Button1Click(f.program);

    EXPECT_EQ(f.program.imageStream.bytes, Bytes(1024, 1));
    EXPECT_EQ(f.program.form.Edit1.caption, "");
    EXPECT_TRUE(f.program.operatorMessages.lines.empty());
}

TEST(Button1Click, AFileThatCannotBeReadIsNamedAndLeavesNoImage) {
    SimProgramInFolder f;
    f.program.imageStream.bytes = Bytes(1024, 1);
    const std::string missing = f.folder.Path("missing.bin");
    // The file is never written. The message must begin with "Cannot read <path> - " (rfind at 0
    // is a prefix test), the old image is dropped and Button2 stays disabled.
    f.program.form.runOpenDialog = [&](const std::string&) { return std::optional<std::string>(missing); };

    Button1Click(f.program);

    EXPECT_TRUE(f.program.imageStream.bytes.empty());
    ASSERT_EQ(f.program.operatorMessages.lines.size(), 1u);
    EXPECT_EQ(f.program.operatorMessages.lines[0].rfind("Cannot read " + missing + " - ", 0), 0u);
    EXPECT_FALSE(f.program.form.Button2.enabled);
}

TEST(ShowImageVersion, ShowsTheFamilysVersionField) {
    Bytes image(129024, 0);
    const std::string version = "V1.23", oem = "OEM 4.56";
    // One image carries both texts: the default kind and FF85 read the field at 0x90, FF89 and
    // FF52 the one at 0x3100. Each case prints an empty line before the version line, and an empty
    // image prints nothing.
    std::copy(version.begin(), version.end(), image.begin() + 0x90);
    std::copy(oem.begin(), oem.end(), image.begin() + 0x3100);
    struct Case {
        DeviceKind kind;
        Bytes image;
        Lines lines;
    } cases[] = {
        {{}, image, {"", "New Firmware Version: V1.23\n"}},
        {{wire::Family::FF85}, image, {"", "New Firmware Version: V1.23\n"}},
        {{wire::Family::FF89}, image, {"", "New Firmware Version: OEM 4.56\n"}},
        {{wire::Family::FF52}, image, {"", "New Firmware Version: OEM 4.56\n"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        SimProgramInFolder f;
        f.program.session.deviceKind = c.kind;
        f.program.imageStream.bytes = c.image;
        ShowImageVersion(f.program);
        EXPECT_EQ(f.program.operatorMessages.lines, c.lines);
    }
}

TEST(Button4Click, RunsTheParameterUpdateOnTheWindow) {
    SimProgramInFolder f;
    f.AddDevice(sim::Family::Default, sim::HubMode::Application);
    Bytes file = testing::FilledImage(1024, 3);
    // The first four bytes are set over the FilledImage(1024, 3) contents before the file is
    // loaded as the image.
    file[0] = 0x80, file[1] = 0x51, file[2] = 200, file[3] = 0;
    f.program.imageStream.bytes = file;
    ConnectDevice(f.program.session, DeviceMode::Application);
    // Cleared beforehand, so the true value checked afterwards shows the update turned the system
    // menu back on; the run also ends with exit code 0, progress at 99 and the form closed.
    f.program.form.systemMenu = false;

    Button4Click(f.program);

    EXPECT_EQ(f.program.exitCode, 0);
    EXPECT_EQ(f.program.operatorMessages.lines.back(), "Success");
    EXPECT_TRUE(f.program.form.systemMenu);
    EXPECT_EQ(f.program.form.progressPosition, 99);
    EXPECT_TRUE(f.program.form.closed);   // PASS of CLOSEAPP
}

}  // namespace
}  // namespace nuv
