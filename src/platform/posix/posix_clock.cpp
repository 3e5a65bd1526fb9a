/*
 * Implements the Clock with POSIX calls: monotonic ticks, sleeps that survive interrupts, and
 * calendar fields of local or UTC time.
 */
#include "platform/posix/posix_clock.h"

#include <cerrno>
#include <ctime>

namespace nuv {

uint32_t PosixClock::TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // The cast keeps the low 32 bits, so the tick wraps after about 49.7 days.
    return static_cast<uint32_t>(ms);
}

void PosixClock::Sleep(uint32_t ms) {
    timespec rest{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep writes the time left into rest, so an interrupted sleep resumes for only the
    // remainder.
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

LocalTime PosixClock::Now() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

LocalTime PosixClock::UtcNow() {
    const time_t now = time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

}  // namespace nuv
