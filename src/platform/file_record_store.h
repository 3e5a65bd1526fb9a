// Version records kept as files where the host has no registry: one folder per
// key under a root folder, one file per value holding exactly the value's bytes.
// Every file operation goes through the host's file system. A value is
// written to a file made afresh beside it, flushed and renamed over it, so it
// is whole or the old one, and no link or other name of a file in either
// place is ever written through.
#pragma once

#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "platform/host.h"

namespace nuv {

class FileRecordStore : public RecordStore {
public:
    // root: the folder standing for the local machine hive; files: how its files are written.
    FileRecordStore(std::string root, FileSystem& files) : root_(std::move(root)), files_(files) {}

    bool WriteString(const std::string& keyPath, const std::string& valueName,
                     const std::string& value, std::string& reason) override;
    RecordRead ReadString(const std::string& keyPath, const std::string& valueName, std::string& value,
                          std::string& reason) override;
    bool RemoveValue(const std::string& keyPath, const std::string& valueName, std::string& reason) override;

    const std::string& root() const { return root_; }

private:
    // The value's file; false, with the reason, for a name that would leave the root.
    bool ValueFile(const std::string& keyPath, const std::string& valueName, std::filesystem::path& file,
                   std::string& reason) const;

    std::string root_;
    FileSystem& files_;
};

}  // namespace nuv
