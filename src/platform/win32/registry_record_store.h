// Version records as string values under HKEY_LOCAL_MACHINE, kept in both
// registry views of a 64-bit Windows: the 64-bit view (the key itself) and
// the 32-bit view (SOFTWARE\WOW6432Node\...). Deployment tools' detection
// rules look in one or the other, depending on how they were written.
// Writing and removing touch both views; reading prefers the 64-bit view
// and looks in the 32-bit view only when the value is absent there, so a
// record left in either counts. On 32-bit Windows both are the one key.
#pragma once

#include "platform/host.h"

namespace nuv {

class RegistryRecordStore : public RecordStore {
public:
    // Both views are written even when the first refuses; the reason names
    // each view that failed.
    bool WriteString(const std::string& keyPath, const std::string& valueName,
                     const std::string& value, std::string& reason) override;
    RecordRead ReadString(const std::string& keyPath, const std::string& valueName, std::string& value,
                          std::string& reason) override;
    bool RemoveValue(const std::string& keyPath, const std::string& valueName, std::string& reason) override;
};

}  // namespace nuv
