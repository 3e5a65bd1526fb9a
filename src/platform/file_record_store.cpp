#include "platform/file_record_store.h"

#include <filesystem>
#include <utility>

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

// A scratch file made afresh (one left by a cut run, or a link planted in
// its place, is removed first), then moved over the value: flushed to the
// disk before its name, so a cut at any point leaves the old value or the
// new one, never a part.
bool FileRecordStore::WriteString(const std::string& keyPath, const std::string& valueName,
                                  const std::string& value, std::string& reason) {
    fs::path file;
    if (!ValueFile(keyPath, valueName, file, reason)) return false;
    if (!files_.MakeFolders(file.parent_path().string(), reason)) return false;
    const std::string scratch = (file.parent_path() / (valueName + ".new")).string();
    std::string why;
    if (!files_.WriteNewFile(scratch, value, why)) {
        std::string ignored;
        files_.RemoveFile(scratch, ignored);
        reason = "cannot write " + scratch + " - " + why;
        return false;
    }
    if (!files_.ReplaceFile(scratch, file.string(), reason)) {
        std::string ignored;
        files_.RemoveFile(scratch, ignored);
        return false;
    }
    return true;
}

RecordRead FileRecordStore::ReadString(const std::string& keyPath, const std::string& valueName, std::string& value,
                                       std::string& reason) {
    fs::path file;
    if (!ValueFile(keyPath, valueName, file, reason)) return RecordRead::Failed;
    switch (files_.KindOf(file.string())) {
        case PathKind::Missing: return RecordRead::Absent;
        case PathKind::File: break;
        case PathKind::Folder:
        case PathKind::Other: reason = file.string() + " is not a file"; return RecordRead::Failed;
    }
    std::string text;
    if (!files_.ReadWholeFile(file.string(), text, reason)) return RecordRead::Failed;
    value = std::move(text);
    return RecordRead::Found;
}

bool FileRecordStore::RemoveValue(const std::string& keyPath, const std::string& valueName, std::string& reason) {
    fs::path file;
    if (!ValueFile(keyPath, valueName, file, reason)) return false;
    // A key folder that is missing, or not a folder, holds no such value.
    if (files_.KindOf(file.string()) == PathKind::Missing) return true;
    return files_.RemoveFile(file.string(), reason);
}

}  // namespace nuv
