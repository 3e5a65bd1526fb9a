// Talks to a simulated hub the way the host services are used: enumerate,
// open, and exchange raw 64-byte reports. DescribedBench builds the hub from
// a worked example of docs/simulated-device.md.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/temp_folder.h"
#include "platform/virtual/virtual_clock.h"
#include "sim/hub_description.h"
#include "sim/simulated_hub.h"
#include "wire/wire_format.h"

namespace nuv::sim {

using Report = std::array<uint8_t, 64>;

struct DocumentedExample {
    std::string name;   // from the fence: ```ini name
    std::string text;
};

inline std::vector<DocumentedExample> DocumentedExamples() {
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    std::ifstream in(root / "docs" / "simulated-device.md");
    const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<DocumentedExample> examples;
    const std::string fence = "```ini";
    for (size_t at = doc.find(fence); at != std::string::npos; at = doc.find(fence, at)) {
        const size_t lineEnd = doc.find('\n', at);
        const size_t end = doc.find("```", lineEnd);
        std::string name = doc.substr(at + fence.size(), lineEnd - at - fence.size());
        name.erase(0, name.find_first_not_of(' '));
        examples.push_back({name, doc.substr(lineEnd + 1, end - lineEnd - 1)});
        at = end + 3;
    }
    return examples;
}

inline std::string ExampleNamed(const std::string& name) {
    for (const DocumentedExample& example : DocumentedExamples())
        if (example.name == name) return example.text;
    ADD_FAILURE() << "no worked example " << name;
    return "";
}

struct HubBench {
    VirtualClock clock;
    SimulatedSensorHub hub{clock};

    std::vector<HidCaps> VisibleUsages() {
        std::vector<HidCaps> usages;
        const DeviceInfoSet set = hub.hid().GetInterfaceSet();
        for (uint32_t i = 0; hub.hid().EnumInterface(set, i); ++i) {
            const DeviceHandle handle = Open(set, i);
            PreparsedData data = 0;
            HidCaps caps;
            if (hub.hid().GetPreparsedData(handle, data) && hub.hid().GetCaps(data, caps)) usages.push_back(caps);
            hub.hid().FreePreparsedData(data);
            hub.hid().CloseDevice(handle);
        }
        hub.hid().DestroyInterfaceSet(set);
        return usages;
    }

    DeviceHandle Open(DeviceInfoSet set, uint32_t index) {
        uint32_t size = 0;
        hub.hid().GetInterfaceDetail(set, index, nullptr, 0, size);
        std::string path(size, '\0');
        if (!hub.hid().GetInterfaceDetail(set, index, path.data(), size, size)) return 0;
        return hub.hid().OpenDevice(path.c_str());
    }

    DeviceHandle OpenFirst() {
        const DeviceInfoSet set = hub.hid().GetInterfaceSet();
        const DeviceHandle handle = Open(set, 0);
        hub.hid().DestroyInterfaceSet(set);
        return handle;
    }

    bool Send(DeviceHandle handle, uint8_t reportId, std::vector<uint8_t> payload) {
        Report report{};
        report[0] = reportId;
        std::copy(payload.begin(), payload.end(), report.begin() + 1);
        return hub.hid().SetFeature(handle, report.data(), 64);
    }

    // As the host sends a request: up to ten attempts. The attempts it took, or 0 when all failed.
    int SendTrying(DeviceHandle handle, uint8_t reportId, const std::vector<uint8_t>& payload) {
        for (int attempt = 1; attempt <= 10; ++attempt)
            if (Send(handle, reportId, payload)) return attempt;
        return 0;
    }

    bool TryFetch(DeviceHandle handle, uint8_t reportId, Report& report) {
        report = {};
        report[0] = reportId;
        return hub.hid().GetFeature(handle, report.data(), 64);
    }

    Report Fetch(DeviceHandle handle, uint8_t reportId) {
        Report report{};
        EXPECT_TRUE(TryFetch(handle, reportId, report));
        return report;
    }

    // Flash mode: fills the page buffer with one byte at offset 0 and programs it at the address.
    void ProgramByte(DeviceHandle handle, uint32_t address, uint8_t value) {
        Send(handle, 0, {wire::kClearPageBuffer});
        Send(handle, 0, {wire::kLoadPageBuffer, 0, 0, 1, value});
        Send(handle, 0, {wire::kProgramPage, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), 0, 4});
    }

    // Flash mode: count bytes read at the address, as the answer's data.
    std::vector<uint8_t> ReadFlash(DeviceHandle handle, uint32_t address, uint8_t count) {
        Send(handle, 0, {wire::kReadFlash, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), count});
        const Report answer = Fetch(handle, 0);
        return {answer.begin() + 6, answer.begin() + 6 + count};
    }
};

// A hub built from a worked example, its files in a folder of their own.
struct DescribedBench : HubBench {
    // files: written beside the description before it is read (name, bytes).
    explicit DescribedBench(const std::string& example,
                            const std::vector<std::pair<std::string, std::string>>& files = {}) {
        for (const auto& [name, bytes] : files) folder.Write(name, bytes);
        std::string error;
        file = folder.Write("hub.ini", ExampleNamed(example));
        EXPECT_TRUE(LoadHubDescription(file, description, error)) << error;
        EXPECT_TRUE(SetUpHub(description, hub, error)) << error;
    }
    SimDevice& device() { return hub.device(0); }

    testing::TempFolder folder;
    std::string file;
    HubDescription description;
};

}  // namespace nuv::sim
