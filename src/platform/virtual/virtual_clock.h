// Virtual time for tests and --virtual-time runs: sleeping advances the
// counter at once, so hours of ticks cost microseconds.
#pragma once

#include "platform/host.h"

namespace nuv {

// The calendar time that many seconds later.
LocalTime SecondsLater(const LocalTime& time, int64_t seconds);
// How many seconds `to` lies after `from` (negative when before).
int64_t SecondsBetween(const LocalTime& from, const LocalTime& to);

class VirtualClock : public Clock {
public:
    explicit VirtualClock(uint32_t startTick = 0, LocalTime startTime = {2026, 12, 9, 16, 5, 9})
        : tick_(startTick), startTick_(startTick), startTime_(startTime) {}

    uint32_t TickCount() override { return tick_; }
    void Sleep(uint32_t ms) override { tick_ += ms; }
    LocalTime Now() override;
    // The calendar is local time, this many seconds ahead of UTC (0 unless set).
    LocalTime UtcNow() override { return SecondsLater(Now(), -utcOffsetSeconds_); }

    void Advance(uint32_t ms) { tick_ += ms; }
    void SetStartTime(LocalTime time) { startTime_ = time; startTick_ = tick_; }
    void SetUtcOffset(int64_t seconds) { utcOffsetSeconds_ = seconds; }

private:
    uint32_t tick_;
    uint32_t startTick_;
    LocalTime startTime_;
    int64_t utcOffsetSeconds_ = 0;
};

}  // namespace nuv
