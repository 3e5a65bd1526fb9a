#include "platform/file_record_store.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace nuv {

namespace {

namespace fs = std::filesystem;

// A name that cannot leave its folder.
bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// "SOFTWARE\NUV\DRAV" as folders; false for a path with empty or odd parts.
bool KeyFolder(const fs::path& root, const std::string& keyPath, fs::path& folder) {
    folder = root;
    std::string part;
    for (std::size_t i = 0; i <= keyPath.size(); ++i) {
        if (i == keyPath.size() || keyPath[i] == '\\') {
            if (!PlainName(part)) return false;
            folder /= part;
            part.clear();
        } else {
            part += keyPath[i];
        }
    }
    return true;
}

}  // namespace

bool FileRecordStore::ValueFile(const std::string& keyPath, const std::string& valueName, fs::path& file,
                                std::string& reason) const {
    fs::path folder;
    if (!KeyFolder(root_, keyPath, folder) || !PlainName(valueName)) {
        reason = "invalid key or value name";
        return false;
    }
    file = folder / valueName;
    return true;
}

bool FileRecordStore::WriteString(const std::string& keyPath, const std::string& valueName,
                                  const std::string& value, std::string& reason) {
    fs::path file;
    if (!ValueFile(keyPath, valueName, file, reason)) return false;
    const fs::path folder = file.parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        reason = error.message();
        return false;
    }
    const fs::path temporary = folder / (valueName + ".new");
    std::string why;
    if (!files_.WriteNewFile(temporary.string(), value, why)) {
        fs::remove(temporary, error);
        reason = "cannot write " + temporary.string() + " - " + why;
        return false;
    }
    // Replacing in one step keeps the old value whole if anything goes wrong.
    fs::rename(temporary, file, error);
    if (error) {
        reason = error.message();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

RecordRead FileRecordStore::ReadString(const std::string& keyPath, const std::string& valueName, std::string& value,
                                       std::string& reason) {
    fs::path file;
    if (!ValueFile(keyPath, valueName, file, reason)) return RecordRead::Failed;
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (status.type() == fs::file_type::not_found) return RecordRead::Absent;
    if (error) {
        reason = error.message();
        return RecordRead::Failed;
    }
    if (status.type() != fs::file_type::regular) {
        reason = file.string() + " is not a file";
        return RecordRead::Failed;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        reason = "cannot read " + file.string();
        return RecordRead::Failed;
    }
    value = std::move(text);
    return RecordRead::Found;
}

bool FileRecordStore::RemoveValue(const std::string& keyPath, const std::string& valueName, std::string& reason) {
    fs::path file;
    if (!ValueFile(keyPath, valueName, file, reason)) return false;
    std::error_code error;
    fs::remove(file, error);
    // A key folder that is missing, or not a folder, holds no such value.
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        reason = error.message();
        return false;
    }
    return true;
}

}  // namespace nuv
