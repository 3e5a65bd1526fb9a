// The host's handling of a hostile device: connections, the handshake,
// identification, memory and flash reads, page programming with its sums,
// the parameter area and the device-tree maintenance, in an order and with
// answers the input chooses (wrong echoes, lengths, sums and addresses).
// Every buffer the host hands out is checked by AddressSanitizer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "app/frame.h"
#include "device/device_maintenance.h"
#include "device/device_session.h"
#include "device/discovery.h"
#include "fuzz_host.h"
#include "hostile_device.h"
#include "image/image_stream.h"
#include "protocol/application_requests.h"
#include "protocol/chip_identification.h"
#include "protocol/device_modes.h"
#include "protocol/family_probes.h"
#include "protocol/flash_requests.h"
#include "protocol/memory_reads.h"
#include "protocol/page_programming.h"

namespace {

using namespace nuv;

// The settings are drawn from the input, so each input also chooses MainIndex (-1 to 4), a scan of
// 0 to 6 indexes, a product id that is 0 half the time, and a report id.
void Configure(FuzzedDataProvider& input, Frame& frame) {
    Settings& settings = frame.settings;
    settings.MainIndex = input.ConsumeIntegralInRange<int32_t>(-1, 4);
    settings.MaxScanDevice = input.ConsumeIntegralInRange<int32_t>(0, 6);
    settings.MainTargetPID = input.ConsumeBool() ? 0 : input.ConsumeIntegral<uint16_t>();
    frame.runtime.ReportId = input.ConsumeIntegral<uint8_t>();
    settings.Ignore8910 = input.ConsumeBool();
}

// One of four image sizes, from empty to 129024 bytes, all filled with 0x5A.
std::vector<uint8_t> Image(FuzzedDataProvider& input) {
    constexpr int64_t kSizes[] = {0, 1024, 31744, 129024};
    return std::vector<uint8_t>(static_cast<size_t>(kSizes[input.ConsumeIntegralInRange(0, 3)]), 0x5A);
}

// The buffer holds 2112 bytes, and every drawn length stays between -1 and 2112, so the negative,
// zero and full lengths are all reached.
void Step(FuzzedDataProvider& input, DeviceSession& session) {
    std::vector<uint8_t> buffer(2 * 1024 + 64);
    // Only the low 24 bits are kept: 0x12345678 becomes 0x345678.
    const auto address = input.ConsumeIntegral<uint32_t>() & 0xFFFFFF;
    // One drawn value picks one of 21 operations, so the input also chooses their order.
    switch (input.ConsumeIntegralInRange(0, 20)) {
        // Any of the 256 byte values is cast to DeviceMode.
        case 0: ConnectDevice(session, static_cast<DeviceMode>(input.ConsumeIntegral<uint8_t>())); break;
        case 1: ConnectApplicationMode(session); break;
        case 2: ConnectFlashMode(session); break;
        case 3: static_cast<void>(DeviceHandshake(session, input.ConsumeBool())); break;
        case 4:
            // The connection state is drawn from -1 to 2 and cast.
            static_cast<void>(IdentifyChip(session, static_cast<ConnectionState>(input.ConsumeIntegralInRange(-1, 2))));
            break;
        case 5: static_cast<void>(ReadMemoryBlock(session, address, input.ConsumeIntegral<uint8_t>(), buffer.data())); break;
        case 6: static_cast<void>(ReadParameterByte(session, address, buffer.data())); break;
        case 7: static_cast<void>(ReadIdentification(session, address, buffer.data())); break;
        case 8: static_cast<void>(ParameterControl(session, input.ConsumeIntegralInRange<uint8_t>(0, 2))); break;
        case 9: static_cast<void>(WriteMemoryByte(session, address, input.ConsumeIntegral<uint8_t>())); break;
        case 10: static_cast<void>(EnterFlashMode(session)); break;
        case 11: {
            const int32_t length = input.ConsumeIntegralInRange<int32_t>(-1, 2 * 1024 + 64);
            std::fill(buffer.begin(), buffer.end(), input.ConsumeIntegral<uint8_t>());
            static_cast<void>(ProgramPages(session, address, length, buffer.data()));
            break;
        }
        case 12: static_cast<void>(ReadFlashRange(session, address, input.ConsumeIntegralInRange<int32_t>(-1, 2 * 1024 + 64), buffer.data())); break;
        case 13: VerifyPageBuffer(session); break;
        case 14: PageBufferChecksum(session); break;
        case 15: static_cast<void>(ReadFlash(session, address, input.ConsumeIntegral<uint8_t>(), buffer.data())); break;
        case 16: {
            const auto offset = input.ConsumeIntegral<uint16_t>();
            const auto count = input.ConsumeIntegral<uint8_t>();
            static_cast<void>(LoadPageBuffer(session, offset, count, buffer.data()));
            break;
        }
        // Each erase is followed by FinishFlash, so the two always run as a pair.
        case 17: static_cast<void>(EraseBlocks(session, address, input.ConsumeIntegral<uint16_t>())); static_cast<void>(FinishFlash(session)); break;
        case 18: FindDeviceRevision(session, session.runtime.MainHWid); break;
        case 19: RemoveMatchingDevices(session, session.runtime.MainHWid); RescanDeviceTree(session); break;
        case 20: ProbeFamilies(session); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    fuzz::HostileHid hid(input);
    fuzz::HostileDeviceTree deviceTree(input);
    // hid and deviceTree are declared before fuzzHost, so they outlive the services that refer to
    // them.
    fuzz::FuzzHost fuzzHost({}, DeviceServices{hid, deviceTree});
    Frame frame(fuzzHost.host);
    Configure(input, frame);
    ImageStream image;
    image.bytes = Image(input);
    // frame and image are declared before session, so both outlive it.
    DeviceSession session(frame, image);
    // At most 12 steps, and fewer when the input runs out before that.
    for (int steps = 0; steps < 12 && input.remaining_bytes() > 0; ++steps) Step(input, session);
    // Every run ends by leaving the device through the same call, whatever state the steps left.
    ConnectDevice(session, DeviceMode::Leave);
    return 0;
}
