// When the device nodes the program may open appeared. The kernel creates a
// node owned by root; udev then applies the rules (group, mode, the desktop
// user's access) and only after that announces the device on its monitor.
// A node opened in between refuses the program, although it will not a
// moment later. So a refusal of a node that appeared less than kGraceMs ago
// is tried again, waiting in plain sleeps of the host's clock and listening
// on udev's monitor (source "udev": the rules have been applied) for the
// node, before it is reported.
//
// A node's age counts from the moment udev first set it up, when udev tells
// (its database, or an announcement carrying it), else from the moment this
// program first heard of it, announced or listed.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/host.h"
#include "platform/linux/udev_handles.h"

namespace nuv {

class UdevArrivals {
public:
    static constexpr uint32_t kGraceMs = 2000;
    static constexpr uint32_t kStepMs = 50;

    explicit UdevArrivals(Clock& clock);

    // A node that a listing shows: node path and the sysfs path of its
    // device, which tells one appearance of the node from the next.
    void Listed(const std::string& node, const std::string& syspath);
    // While the node is younger than the grace: sleeps one step, reads what
    // udev announced meanwhile and returns true. False once it is older.
    bool WaitWhileYoung(const std::string& node, const std::string& syspath);
    // Whether udev announced the node (added or changed) since the last ask.
    bool TakeNews(const std::string& node) { return news_.erase(node) != 0; }

private:
    void ReadAnnouncements();
    // The tick at which the device was set up, when udev knows it.
    bool SetUpAt(udev_device* device, uint32_t& tick);

    Clock& clock_;
    UdevPtr<udev> udev_;
    UdevPtr<udev_monitor> monitor_;
    std::map<std::string, uint32_t> appeared_;   // node + syspath -> tick
    std::set<std::string> news_;                 // nodes announced since asked
};

}  // namespace nuv
