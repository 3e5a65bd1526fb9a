#include <cstring>
#include <vector>

#include "device/device_session.h"
#include "device/discovery.h"

namespace nuv {

HidInterfaceSet::HidInterfaceSet(HidServices& services)
    : services_(services), set_(services.GetInterfaceSet()) {}

HidInterfaceSet::~HidInterfaceSet() {
    if (set_ != kInvalidInfoSet) services_.DestroyInterfaceSet(set_);
}

namespace {

// A Windows path holds at most 32767 characters: a larger size is a broken
// answer, and a buffer of its size could cost gigabytes.
constexpr uint32_t kMaxInterfaceDetailBytes = 64 * 1024;

}  // namespace

bool GetHidInterfacePath(const HidInterfaceSet& set, int32_t index, std::string& path) {
    HidServices& services = set.services();
    if (set.handle() == kInvalidInfoSet || index < 0) return false;
    const auto member = static_cast<uint32_t>(index);
    if (!services.EnumInterface(set.handle(), member)) return false;
    uint32_t required = 0;
    services.GetInterfaceDetail(set.handle(), member, nullptr, 0, required);
    if (required == 0 || required > kMaxInterfaceDetailBytes) return false;
    std::vector<char> detail(required, '\0');
    if (!services.GetInterfaceDetail(set.handle(), member, detail.data(), required, required)) return false;
    // The path ends at its zero, or at the end of the buffer if the zero is missing.
    path.assign(detail.data(), strnlen(detail.data(), detail.size()));
    return true;
}

bool GetHidInterfacePath(DeviceSession& session, int32_t index, std::string& path) {
    const HidInterfaceSet set(session.hid);
    return GetHidInterfacePath(set, index, path);
}

void WalkHidInterfaces(DeviceSession& session, InterfaceSetUse use,
                       const std::function<bool(int32_t index, const std::string& path)>& visit) {
    const int32_t end = session.settings.MaxScanDevice;
    if (end <= 0) return;
    std::string path;
    if (use == InterfaceSetUse::PerIndex) {
        for (int32_t index = 0; index < end; ++index) {
            if (GetHidInterfacePath(session, index, path) && !visit(index, path)) return;
        }
        return;
    }
    const HidInterfaceSet set(session.hid);
    for (int32_t index = 0; index < end; ++index) {
        if (GetHidInterfacePath(set, index, path) && !visit(index, path)) return;
    }
}

}  // namespace nuv
