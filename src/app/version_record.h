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

// The pending-update record "FWVerPending" beside "FWVer": an update that
// changes the flash writes it first, with the version it writes (the empty
// text for an erase-only run), and only a verified image removes it. While it
// is there the device's version text may come from a half-written flash, so
// the version rules never call the device up to date.
void WritePendingUpdateRecord(Frame& frame, const std::string& version);
void RemovePendingUpdateRecord(Frame& frame);

// The board folder "FWVerPendingBoard" that the pending update's image came
// from (the board rule with a read revision writes it beside the record), or none.
std::optional<std::string> PendingUpdateBoard(Frame& frame);

// The version of an update that was begun and not verified, or none. A
// record that cannot be read counts as there (the empty text): taking a
// device as up to date is the one mistake the record exists to prevent.
std::optional<std::string> PendingUpdate(Frame& frame);

}  // namespace nuv
