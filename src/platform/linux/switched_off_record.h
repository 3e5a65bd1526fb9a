// The USB devices this program de-authorised and has not authorised again,
// kept in a file while they are off. A run that is killed in between (an
// internal sensor hub cannot be plugged in again) leaves the list behind,
// and the next run authorises them again.
#pragma once

#include <string>
#include <vector>

namespace nuv {

class SwitchedOffRecord {
public:
    // file: where the list lives; empty: nowhere, and nothing may be switched off.
    explicit SwitchedOffRecord(std::string file) : file_(std::move(file)) {}

    // Replaces the list (one sysfs path a line); an empty list removes the
    // file. Never writes through a link. False with the reason.
    bool Save(const std::vector<std::string>& syspaths, std::string& reason) const;
    // The USB device paths the file lists; anything that is not one is skipped.
    std::vector<std::string> Load() const;

    const std::string& file() const { return file_; }

private:
    std::string file_;
};

// $XDG_STATE_HOME/NUVDravFlasher/switched-off-devices when XDG_STATE_HOME is
// set; else /var/lib/NUVDravFlasher/... for root and
// ~/.local/state/NUVDravFlasher/... for others; else beside the executable.
std::string SwitchedOffRecordFile(const std::string& exeDir);

}  // namespace nuv
