// A hidraw node used directly: opened for reading and writing (not inherited
// by programs started later), 64-byte feature reports through the hidraw
// ioctls. Each call gives the errno of the system call that failed, read
// right where it was set.
#pragma once

#include <cstdint>
#include <string>

namespace nuv {

// The descriptor, or -1 with the errno in error.
int OpenHidrawNode(const std::string& node, int& error);
void CloseHidrawNode(int fd);

// Sends (HIDIOCSFEATURE) or fetches (HIDIOCGFEATURE) one feature report
// whose byte 0 is the report ID; false with the errno in error.
bool HidrawFeature(int fd, bool send, uint8_t* report, uint32_t length, int& error);

}  // namespace nuv
