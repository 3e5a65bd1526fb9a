#pragma once

#include <optional>
#include <string>

namespace nuv {

struct Frame;

// Writes the string value "FWVer" under "SOFTWARE\NUV\DRAV" of the local machine
// hive, creating the key when missing; the empty text is written, not skipped.
// A record that cannot be written (here and below) is said in the trace and
// on standard error.
void WriteFirmwareVersionRecord(Frame& frame, const std::string& version);

// The pending-update record "FWVerPending" beside "FWVer": an update writes
// it just before the flash first changes, with the version it writes (the
// empty text for an erase-only run), and only a verified image removes it.
// While it is there the device's version text may come from a half-written
// flash, so the version rules never call the device up to date. False when
// it could not be written, with reason the line that says so: the update
// must then not touch the flash.
bool WritePendingUpdateRecord(Frame& frame, const std::string& version, std::string& reason);

// Removes the record and the board beside it; false, with the line that says
// so, when the record stays (the next verified image removes it).
bool RemovePendingUpdateRecord(Frame& frame, std::string& reason);

// "FWVerPendingBoard": the board folder of the device an update began on,
// written when the update starts (before its checks, so a refused device
// left in flash mode keeps it too) from the board rule's reading of this
// run, and removed when this run read no board. A device left in flash mode
// shows no revision; the board rule then takes this folder.
void NoteUpdateBoard(Frame& frame);
std::optional<std::string> PendingUpdateBoard(Frame& frame);

// The version of an update that was begun and not verified, or none. A
// record that cannot be read counts as there (the empty text): taking a
// device as up to date is the one mistake the record exists to prevent.
std::optional<std::string> PendingUpdate(Frame& frame);

}  // namespace nuv
