#include "app/version_record.h"

#include "app/frame.h"
#include "app/text_file.h"

namespace nuv {

void WriteFirmwareVersionRecord(Frame& frame, const std::string& version) {
    const std::string key = "SOFTWARE\\NUV\\DRAV";
    const std::string valueName = "FWVer";
    std::string reason;
    if (!frame.host.records.WriteString(key, valueName, version, reason))
        TraceWriteFailure(frame, "HKEY_LOCAL_MACHINE\\" + key + "\\" + valueName, reason);
}

}  // namespace nuv
