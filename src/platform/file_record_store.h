// Version records kept as files where the host has no registry: one folder per
// key under a root folder, one file per value holding exactly the value's bytes.
#pragma once

#include <filesystem>
#include <string>

#include "platform/host.h"

namespace nuv {

class FileRecordStore : public RecordStore {
public:
    // root: the folder standing for the local machine hive.
    explicit FileRecordStore(std::string root) : root_(std::move(root)) {}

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
};

}  // namespace nuv
