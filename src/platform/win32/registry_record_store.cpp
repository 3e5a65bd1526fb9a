/*
 * Stores version records as REG_SZ values under HKEY_LOCAL_MACHINE in both registry views, opening
 * each view through its KEY_WOW64 flag. Writes and removals run the per-view helper for every
 * entry of kViews and gather each failure into one reason. A read walks kViews in order and stops
 * at the first view that either has the value or fails for a cause other than absence.
 */
#include "platform/win32/registry_record_store.h"

#include <windows.h>

#include <vector>

#include "platform/win32/win32_error_text.h"

namespace nuv {

namespace {

struct RegistryView {
    REGSAM flag;
    const char* name;
};

// The preferred view first.
constexpr RegistryView kViews[] = {{KEY_WOW64_64KEY, "64-bit"}, {KEY_WOW64_32KEY, "32-bit"}};

// Joins failures with "; ", giving for example "the 64-bit registry view: <system text>; the
// 32-bit registry view: <system text>".
void AddFailure(std::string& reason, const RegistryView& view, LONG status) {
    if (!reason.empty()) reason += "; ";
    reason += std::string("the ") + view.name + " registry view: " + SystemErrorText(static_cast<uint32_t>(status));
}

LONG WriteIn(const RegistryView& view, const std::string& keyPath, const std::string& valueName,
             const std::string& value) {
    HKEY key = nullptr;
    // Creates the key when it is missing, so a first write needs no earlier setup.
    LONG status = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_SET_VALUE | view.flag, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
    // REG_SZ data carries its terminating zero.
    status = ::RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1));
    ::RegCloseKey(key);
    return status;
}

LONG ReadIn(const RegistryView& view, const std::string& keyPath, const std::string& valueName, std::string& value) {
    HKEY key = nullptr;
    LONG status = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE | view.flag, &key);
    if (status != ERROR_SUCCESS) return status;
    DWORD size = 0;
    // The first call passes no buffer and only learns the size in bytes, terminator included. A
    // missing key or value ends the read here with its status.
    status = ::RegGetValueA(key, nullptr, valueName.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size);
    std::vector<char> text;
    // The value may grow between the two calls: ask again with the new size.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        // One byte more than asked keeps the text zero-terminated. The size is reset each round
        // because the call overwrites it.
        text.assign(size + 1, '\0');
        size = static_cast<DWORD>(text.size());
        status = ::RegGetValueA(key, nullptr, valueName.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &size);
        if (status == ERROR_SUCCESS) {
            value.assign(text.data());
            break;
        }
    }
    ::RegCloseKey(key);
    return status;
}

LONG RemoveIn(const RegistryView& view, const std::string& keyPath, const std::string& valueName) {
    HKEY key = nullptr;
    LONG status = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_SET_VALUE | view.flag, &key);
    if (status == ERROR_SUCCESS) {
        status = ::RegDeleteValueA(key, valueName.c_str());
        ::RegCloseKey(key);
    }
    // A key or value that is already gone counts as removed, so removing twice succeeds.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

}  // namespace

bool RegistryRecordStore::WriteString(const std::string& keyPath, const std::string& valueName,
                                      const std::string& value, std::string& reason) {
    std::string failures;
    for (const RegistryView& view : kViews)
        if (const LONG status = WriteIn(view, keyPath, valueName, value); status != ERROR_SUCCESS)
            AddFailure(failures, view, status);
    if (failures.empty()) return true;
    reason = failures;
    return false;
}

RecordRead RegistryRecordStore::ReadString(const std::string& keyPath, const std::string& valueName,
                                           std::string& value, std::string& reason) {
    for (const RegistryView& view : kViews) {
        const LONG status = ReadIn(view, keyPath, valueName, value);
        if (status == ERROR_SUCCESS) return RecordRead::Found;
        // Only absence moves on to the 32-bit view. Any other failure stops the read, with a
        // reason naming just that view.
        if (status == ERROR_FILE_NOT_FOUND) continue;
        reason.clear();
        AddFailure(reason, view, status);
        return RecordRead::Failed;
    }
    return RecordRead::Absent;
}

bool RegistryRecordStore::RemoveValue(const std::string& keyPath, const std::string& valueName,
                                      std::string& reason) {
    std::string failures;
    // As with writing, both views are always tried, and absence in either is not a failure.
    for (const RegistryView& view : kViews)
        if (const LONG status = RemoveIn(view, keyPath, valueName); status != ERROR_SUCCESS)
            AddFailure(failures, view, status);
    if (failures.empty()) return true;
    reason = failures;
    return false;
}

}  // namespace nuv
