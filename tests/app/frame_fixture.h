// A fresh frame on a virtual host whose executable folder is a temporary folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "platform/temp_folder.h"
#include "platform/virtual/virtual_host.h"

namespace nuv::testing {

struct FrameFixture {
    explicit FrameFixture(std::vector<std::string> args = {})
        : virtualHost(folder.path(), std::move(args)), frame(virtualHost.host) {}

    void WriteConfig(const std::string& content) { folder.Write("DRAV.ini", content); }

    TempFolder folder;
    VirtualHost virtualHost;
    Frame frame;
};

}  // namespace nuv::testing
