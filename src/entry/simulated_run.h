// A run on virtual time always ends: when the program closes its window, or,
// as an operator closing the window would end it, when nothing more can
// happen or when the virtual-time limit has passed, or, when that limit
// passes during a procedure, cut off there. The last line it leaves says which.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/timer_loop.h"
#include "sim/replay_services.h"
#include "sim/simulated_host.h"

namespace nuv {

struct Program;

struct SimulatedRunEnd {
    uint32_t exitCode = 0;   // the program's
    std::string line;        // "simulation: ...", how the run ended
};

// The host of a virtual-time run: the rig's clock, loop and services, with
// the real host's folders, its file system and record store (so the version
// record can be read from outside, and a host that wraps them sees every
// file and record the run touches) and its calendar (so the result logs of
// successive runs get names of their own). profiles: a reader of the real
// host's file system.
Host VirtualTimeHost(Host& real, sim::SimulatedHost& rig, ProfileReader& profiles);

// Runs the program on its host, whose event loop is loop, for at most
// endAfterMs of virtual time: past it, the window is closed as by the
// operator between handlers, and a procedure still running is cut off
// (exit code "ended before a result").
SimulatedRunEnd RunOnVirtualClock(Program& program, TimerLoop& loop, uint32_t endAfterMs);

// A replayed run whose calls differed from the record, or that ended with
// recorded calls left, ended before a result: the line says where.
SimulatedRunEnd EndOfReplay(Program& program, const sim::CallReplay& replay, SimulatedRunEnd end);

}  // namespace nuv
