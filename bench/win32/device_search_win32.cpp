// Cost of one device search on the host's real HID services: a fresh
// interface set for every index against one set for the whole walk.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "device/discovery.h"
#include "platform/native_host.h"
#include "ui/program.h"

namespace {

using nuv::InterfaceSetUse;

// Closes all devices before each search, so every search starts with none open, and once more
// after the last; the closes are inside the timed span.
double MsPerSearch(nuv::Program& program, InterfaceSetUse use, int searches) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < searches; ++i) {
        nuv::CloseAllDevices(program.session);
        nuv::OpenMatchingDevices(program.session, {0xFF83, 0x80}, nuv::ProductIdFilter::Applies, use);
    }
    nuv::CloseAllDevices(program.session);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    // The mean per search: 50 ms spent over 5 searches gives 10 ms.
    return spent.count() / searches;
}

}  // namespace

int main() {
    // Empty arguments and no override give the real host services.
    std::unique_ptr<nuv::NativeHost> native = nuv::MakeNativeHost({}, std::nullopt);
    nuv::Program program(native->host());
    const int searches = 5;
    std::printf("device search over %d indexes, real host services, %d searches each\n",
                program.settings.MaxScanDevice, searches);
    const double perIndex = MsPerSearch(program, InterfaceSetUse::PerIndex, searches);
    const double perWalk = MsPerSearch(program, InterfaceSetUse::PerWalk, searches);
    std::printf("  fresh interface set per index: %8.2f ms per search\n", perIndex);
    std::printf("  one interface set per walk:    %8.2f ms per search\n", perWalk);
    std::printf("  matched: %d\n", static_cast<int>(program.session.deviceTable.MatchedCount));
    return 0;
}
