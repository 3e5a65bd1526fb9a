/*
 * Keeps the firmware version records under one key of the local machine hive: FWVer, the
 * pending-update marker FWVerPending and the board folder FWVerPendingBoard. Writes go through the
 * host's record store, and a failed write is traced and also printed to standard error. A failed
 * removal is traced. WriteFirmwareVersionRecord also notes the value and its outcome in the run
 * report, and PendingUpdate treats a marker it cannot read as present.
 */
#include "app/version_record.h"

#include "app/frame.h"
#include "app/text_file.h"

namespace nuv {

namespace {

const std::string kKey = "SOFTWARE\\NUV\\DRAV";
const std::string kVersionValue = "FWVer";
const std::string kPendingValue = "FWVerPending";
const std::string kPendingBoardValue = "FWVerPendingBoard";

// Gives the full name used in failure lines, for example
// HKEY_LOCAL_MACHINE\SOFTWARE\NUV\DRAV\FWVer.
std::string RecordName(const std::string& valueName) { return "HKEY_LOCAL_MACHINE\\" + kKey + "\\" + valueName; }

// Under "/S" nobody reads the trace in the window, and a deployment's
// detection rule reads the record: a lost one is said on standard error too.
bool WriteRecord(Frame& frame, const std::string& valueName, const std::string& value) {
    std::string reason;
    if (frame.host.records.WriteString(kKey, valueName, value, reason)) return true;
    TraceWriteFailure(frame, RecordName(valueName), reason);
    frame.host.system.WriteStderr(WriteFailureLine(RecordName(valueName), reason) + "\n");
    return false;
}

// False, with the line that says why, when the value stays.
bool RemoveRecord(Frame& frame, const std::string& valueName, std::string& line) {
    std::string reason;
    if (frame.host.records.RemoveValue(kKey, valueName, reason)) return true;
    line = "Cannot remove " + RecordName(valueName) + " - " + reason;
    frame.diagnosticTrace.Append(line);
    return false;
}

}  // namespace

void WriteFirmwareVersionRecord(Frame& frame, const std::string& version) {
    // The value is noted before the write, so the report shows what was attempted even when the
    // write fails.
    frame.report.versionRecord = version;
    frame.report.versionRecordWritten = WriteRecord(frame, kVersionValue, version);
}

bool WritePendingUpdateRecord(Frame& frame, const std::string& version, std::string& reason) {
    std::string why;
    // Written directly instead of through WriteRecord so the failure line can be handed back in
    // reason as well as traced and printed.
    if (frame.host.records.WriteString(kKey, kPendingValue, version, why)) return true;
    reason = WriteFailureLine(RecordName(kPendingValue), why);
    TraceWriteFailure(frame, RecordName(kPendingValue), why);
    frame.host.system.WriteStderr(reason + "\n");
    return false;
}

bool RemovePendingUpdateRecord(Frame& frame, std::string& reason) {
    const bool removed = RemoveRecord(frame, kPendingValue, reason);
    std::string ignored;
    // The board record goes along with the marker, but only the marker's removal decides the
    // result and reaches standard error.
    RemoveRecord(frame, kPendingBoardValue, ignored);
    if (!removed) frame.host.system.WriteStderr(reason + "\n");
    return removed;
}

void NoteUpdateBoard(Frame& frame) {
    std::string ignored;
    if (frame.boardFolder.empty())
        RemoveRecord(frame, kPendingBoardValue, ignored);
    else
        WriteRecord(frame, kPendingBoardValue, frame.boardFolder);
}

std::optional<std::string> PendingUpdateBoard(Frame& frame) {
    std::string folder;
    std::string reason;
    if (frame.host.records.ReadString(kKey, kPendingBoardValue, folder, reason) != RecordRead::Found) return std::nullopt;
    return folder;
}

std::optional<std::string> PendingUpdate(Frame& frame) {
    std::string version;
    std::string reason;
    switch (frame.host.records.ReadString(kKey, kPendingValue, version, reason)) {
        case RecordRead::Found: return version;
        case RecordRead::Absent: return std::nullopt;
        case RecordRead::Failed: break;
    }
    frame.diagnosticTrace.Append("Cannot read " + RecordName(kPendingValue) + " - " + reason +
                                 ": taken as an update not verified");
    return std::string();
}

}  // namespace nuv
