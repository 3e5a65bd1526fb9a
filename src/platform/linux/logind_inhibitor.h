// Keeping the machine awake on Linux: a logind inhibitor lock on sleep and
// idle (what "sleep:idle", mode "block"), taken through sd-bus on the system
// bus and held as the file descriptor logind hands out; closing it releases
// the lock, and so does the end of the process, however it ends.
#pragma once

#include <functional>
#include <string>

struct sd_bus;

namespace nuv {

class LogindInhibitor {
public:
    // Connects to the bus that logind is on; returns a negative errno on failure.
    using BusOpener = std::function<int(sd_bus** bus)>;

    // opener: the system bus unless another is given (tests).
    explicit LogindInhibitor(BusOpener opener = {}) : opener_(std::move(opener)) {}
    ~LogindInhibitor() { Release(); }
    LogindInhibitor(const LogindInhibitor&) = delete;
    LogindInhibitor& operator=(const LogindInhibitor&) = delete;

    // Takes the lock unless it is held; false with the reason when logind
    // cannot be asked or refuses. Blocks while logind answers (at most a few seconds).
    bool Take(std::string& reason);
    void Release();
    bool held() const { return fd_ >= 0; }

private:
    BusOpener opener_;
    int fd_ = -1;
};

}  // namespace nuv
