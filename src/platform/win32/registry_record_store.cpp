#include "platform/win32/registry_record_store.h"

#include <windows.h>

#include <vector>

#include "platform/win32/win32_error_text.h"

namespace nuv {

bool RegistryRecordStore::WriteString(const std::string& keyPath, const std::string& valueName,
                                      const std::string& value, std::string& reason) {
    HKEY key = nullptr;
    LONG status = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr,
                                    REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        reason = SystemErrorText(static_cast<uint32_t>(status));
        return false;
    }
    // REG_SZ data carries its terminating zero.
    status = ::RegSetValueExA(key, valueName.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1));
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        reason = SystemErrorText(static_cast<uint32_t>(status));
        return false;
    }
    return true;
}

RecordRead RegistryRecordStore::ReadString(const std::string& keyPath, const std::string& valueName,
                                           std::string& value, std::string& reason) {
    DWORD size = 0;
    LONG status = ::RegGetValueA(HKEY_LOCAL_MACHINE, keyPath.c_str(), valueName.c_str(), RRF_RT_REG_SZ, nullptr,
                                 nullptr, &size);
    std::vector<char> text;
    // The value may grow between the two calls: ask again with the new size.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        text.assign(size + 1, '\0');
        size = static_cast<DWORD>(text.size());
        status = ::RegGetValueA(HKEY_LOCAL_MACHINE, keyPath.c_str(), valueName.c_str(), RRF_RT_REG_SZ, nullptr,
                                text.data(), &size);
        if (status == ERROR_SUCCESS) {
            value.assign(text.data());
            return RecordRead::Found;
        }
    }
    if (status == ERROR_FILE_NOT_FOUND) return RecordRead::Absent;
    reason = SystemErrorText(static_cast<uint32_t>(status));
    return RecordRead::Failed;
}

bool RegistryRecordStore::RemoveValue(const std::string& keyPath, const std::string& valueName,
                                      std::string& reason) {
    HKEY key = nullptr;
    LONG status = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_SET_VALUE, &key);
    if (status == ERROR_SUCCESS) {
        status = ::RegDeleteValueA(key, valueName.c_str());
        ::RegCloseKey(key);
    }
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return true;
    reason = SystemErrorText(static_cast<uint32_t>(status));
    return false;
}

}  // namespace nuv
