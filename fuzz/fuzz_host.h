// A host for the fuzz targets: virtual time, no devices unless given, and
// files held in memory, so that an input never reaches the disk.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ini_profile_reader.h"
#include "platform/null_device_services.h"
#include "platform/timer_loop.h"
#include "platform/virtual/virtual_clock.h"
#include "platform/virtual/virtual_host.h"

namespace nuv::fuzz {

// Holds every file in one map from full path to content, with no folder entries, so KindOf can
// only answer File or Missing, and the write, remove and folder calls always succeed.
class MemoryFileSystem : public FileSystem {
public:
    PathKind KindOf(const std::string& path) override {
        return files.count(path) ? PathKind::File : PathKind::Missing;
    }
    bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) override {
        const auto found = files.find(path);
        if (found == files.end()) {
            reason = "not found";
            return false;
        }
        bytes = found->second;
        return true;
    }
    bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string&) override {
        files[path] = std::string(bytes);
        return true;
    }
    // Behaves exactly as WriteWholeFile, so an existing file at the path is replaced.
    bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& reason) override {
        return WriteWholeFile(path, bytes, reason);
    }
    // A path that is not present also counts as removed.
    bool RemoveFile(const std::string& path, std::string&) override {
        files.erase(path);
        return true;
    }
    bool ReplaceFile(const std::string& from, const std::string& to, std::string& reason) override {
        // Replacing a file by itself leaves the map as it is: this succeeds if the file exists,
        // and otherwise sets the reason and yields false through the comma expression.
        if (from == to) return files.count(from) != 0 || (reason = "The system cannot find the file specified.", false);
        const auto found = files.find(from);
        if (found == files.end()) {
            reason = "The system cannot find the file specified.";
            return false;
        }
        // The content is copied before `from` is erased, because erasing first would leave `found`
        // dangling.
        files[to] = found->second;
        files.erase(from);
        return true;
    }
    // Folders are where files are: any path may hold one.
    bool MakeFolders(const std::string&, std::string&) override { return true; }
    // The files directly in the folder, in name order.
    FolderListing ListFolder(const std::string& folder) override {
        FolderListing listing;
        for (const auto& [path, bytes] : files) {
            // The path must start with the folder text and have no '/' after it; with folder
            // "/fuzz/", "/fuzz/a.bin" is listed as "a.bin", while "/fuzz/sub/x" and "/other/a" are
            // skipped.
            if (path.rfind(folder, 0) != 0 || path.find('/', folder.size()) != std::string::npos) continue;
            listing.entries.push_back({path.substr(folder.size()), false, false});
        }
        return listing;
    }

    std::map<std::string, std::string> files;
};

// Members are built in the order they are declared, so the clock comes before the loop, the file
// system before the profile reader, and all of them, including noDevices, before the Host built
// over them.
struct FuzzHost {
    // With no devices given, the host gets the services of the null device member.
    explicit FuzzHost(std::vector<std::string> args = {}, std::optional<DeviceServices> devices = std::nullopt)
        : loop(clock),
          profiles(files),
          host{clock, loop, profiles, records, system, files, devices ? *devices : noDevices.services(),
               std::move(args), "/fuzz/", "/fuzz/"} {}

    VirtualClock clock;
    TimerLoop loop;
    MemoryFileSystem files;
    IniProfileReader profiles;
    MemoryRecordStore records;
    RecordingSystemServices system;
    NullDeviceServices noDevices;
    Host host;
};

}  // namespace nuv::fuzz
