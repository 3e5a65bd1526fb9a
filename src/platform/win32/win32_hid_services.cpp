/*
 * Implements HidServices over SetupAPI and hid.dll, converting handles between the interface's
 * integer types and the system's. A caller opens the set of present HID interfaces, walks it by
 * index, and asks GetInterfaceDetail first for the needed size, then for the device path, before
 * destroying the set. The path is opened with OpenDevice, and that handle serves the
 * preparsed-data, attribute and feature-report calls until CloseDevice. Preparsed data taken with
 * GetPreparsedData must be returned with FreePreparsedData.
 */
#include "platform/win32/win32_hid_services.h"

#include <windows.h>
#include <setupapi.h>

// The HID headers of mingw-w64 declare C functions without C linkage.
extern "C" {
#include <hidsdi.h>
}

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace nuv {

namespace {

// SetupAPI checks cbSize against the fixed part of the detail record: 8 on x64, 5 on x86.
constexpr DWORD kDetailFixedSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
// The path begins after cbSize, so it has bufferSize minus this many bytes to fit in.
constexpr size_t kDetailPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
#ifdef _WIN64
static_assert(kDetailFixedSize == 8, "x64 SetupAPI expects a detail record size of 8");
#endif

constexpr DWORD kHidInterfaceFlags = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE;   // 0x12
static_assert(kHidInterfaceFlags == 0x12);

HDEVINFO ToSet(DeviceInfoSet set) { return reinterpret_cast<HDEVINFO>(set); }
DeviceInfoSet FromSet(HDEVINFO set) { return reinterpret_cast<DeviceInfoSet>(set); }
HANDLE ToHandle(DeviceHandle handle) { return reinterpret_cast<HANDLE>(handle); }
PHIDP_PREPARSED_DATA ToPreparsed(PreparsedData data) {
    return reinterpret_cast<PHIDP_PREPARSED_DATA>(data);
}

GUID HidGuid() {
    GUID guid{};
    ::HidD_GetHidGuid(&guid);
    return guid;
}

bool EnumInterfaceData(HDEVINFO set, DWORD memberIndex, SP_DEVICE_INTERFACE_DATA& data) {
    // Indices count within the HID interface class only, the same filter GetInterfaceSet used.
    GUID guid = HidGuid();
    data = {};
    data.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
    return ::SetupDiEnumDeviceInterfaces(set, nullptr, &guid, memberIndex, &data) != FALSE;
}

}  // namespace

uint32_t Win32HidServices::GetLastError() { return ::GetLastError(); }

DeviceInfoSet Win32HidServices::GetInterfaceSet() {
    GUID guid = HidGuid();
    return FromSet(::SetupDiGetClassDevsA(&guid, nullptr, nullptr, kHidInterfaceFlags));
}

// Only says whether memberIndex exists; the interface record is discarded.
bool Win32HidServices::EnumInterface(DeviceInfoSet set, uint32_t memberIndex) {
    SP_DEVICE_INTERFACE_DATA data;
    return EnumInterfaceData(ToSet(set), memberIndex, data);
}

bool Win32HidServices::GetInterfaceDetail(DeviceInfoSet set, uint32_t memberIndex, char* pathBuffer,
                                          uint32_t bufferSize, uint32_t& requiredSize) {
    SP_DEVICE_INTERFACE_DATA interfaceData;
    if (!EnumInterfaceData(ToSet(set), memberIndex, interfaceData)) return false;

    DWORD required = 0;
    // A null buffer, or one too small for even the fixed part, takes the size query.
    if (pathBuffer == nullptr || bufferSize < kDetailFixedSize) {
        // First step: only the size (the whole detail record, path included) is wanted.
        const BOOL ok = ::SetupDiGetDeviceInterfaceDetailA(ToSet(set), &interfaceData, nullptr, 0,
                                                           &required, nullptr);
        // The query ends with ERROR_INSUFFICIENT_BUFFER, so ok is usually false even when required
        // is set.
        requiredSize = required;
        return ok != FALSE;
    }
    // The detail record lives in a DWORD-aligned block of the caller's size;
    // only its path reaches the caller's buffer.
    std::vector<DWORD> block((bufferSize + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(block.data());
    detail->cbSize = kDetailFixedSize;
    const BOOL ok = ::SetupDiGetDeviceInterfaceDetailA(ToSet(set), &interfaceData, detail, bufferSize,
                                                       &required, nullptr);
    requiredSize = required;
    if (!ok) return false;
    const char* path = detail->DevicePath;
    // With the path at offset 4, a bufferSize of 100 lets at most 96 path characters be read and
    // at most 99 be copied, leaving room for the terminator.
    const size_t length = strnlen(path, bufferSize - kDetailPathOffset);
    const size_t copied = std::min<size_t>(length, bufferSize - 1);
    std::memcpy(pathBuffer, path, copied);
    pathBuffer[copied] = '\0';
    return true;
}

void Win32HidServices::DestroyInterfaceSet(DeviceInfoSet set) {
    ::SetupDiDestroyDeviceInfoList(ToSet(set));
}

DeviceHandle Win32HidServices::OpenDevice(const std::string& path) {
    // Access 0 asks for neither read nor write rights; sharing both lets the device stay open
    // elsewhere.
    HANDLE handle = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    // Failure is reported as handle 0, not INVALID_HANDLE_VALUE.
    return handle == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<DeviceHandle>(handle);
}

void Win32HidServices::CloseDevice(DeviceHandle handle) { ::CloseHandle(ToHandle(handle)); }

bool Win32HidServices::GetPreparsedData(DeviceHandle handle, PreparsedData& data) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!::HidD_GetPreparsedData(ToHandle(handle), &preparsed)) return false;
    data = reinterpret_cast<PreparsedData>(preparsed);
    return true;
}

bool Win32HidServices::GetCaps(PreparsedData data, HidCaps& caps) {
    HIDP_CAPS hidCaps{};
    // Only the usage page and usage are kept from the capabilities.
    if (::HidP_GetCaps(ToPreparsed(data), &hidCaps) != HIDP_STATUS_SUCCESS) return false;
    caps.usagePage = hidCaps.UsagePage;
    caps.usage = hidCaps.Usage;
    return true;
}

void Win32HidServices::FreePreparsedData(PreparsedData data) {
    ::HidD_FreePreparsedData(ToPreparsed(data));
}

bool Win32HidServices::GetAttributes(DeviceHandle handle, HidAttributes& attributes) {
    HIDD_ATTRIBUTES hidAttributes{};
    hidAttributes.Size = sizeof(HIDD_ATTRIBUTES);
    if (!::HidD_GetAttributes(ToHandle(handle), &hidAttributes)) return false;
    // Only the vendor, product and version are copied out.
    attributes.vendorId = hidAttributes.VendorID;
    attributes.productId = hidAttributes.ProductID;
    attributes.versionNumber = hidAttributes.VersionNumber;
    return true;
}

bool Win32HidServices::SetFeature(DeviceHandle handle, const uint8_t* report, uint32_t length) {
    // HidD_SetFeature takes a non-const buffer; hand it a copy.
    std::vector<uint8_t> buffer(report, report + length);
    return ::HidD_SetFeature(ToHandle(handle), buffer.data(), length) != FALSE;
}

bool Win32HidServices::GetFeature(DeviceHandle handle, uint8_t* report, uint32_t length) {
    // By HID convention the first byte of report selects the report ID; length is the caller's
    // buffer size, passed as is.
    return ::HidD_GetFeature(ToHandle(handle), report, length) != FALSE;
}

}  // namespace nuv
