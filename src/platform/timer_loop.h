// The event loop shared by every host: window timers and scheduled input on
// top of a Clock. A host only decides how to block until the next event.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/host.h"

namespace nuv {

// How RunUntilClosed came to an end.
enum class LoopEnding {
    Running,       // not ended yet
    Closed,        // a handler closed the window
    NothingLeft,   // no timer ran and no input was left: closed as the title bar would
    TimeLimit,     // the time limit passed: closed as the title bar would
    CutOff,        // the time limit passed inside a handler that may not run on: TimeLimitCut
};

// Thrown out of a handler's wait when the time limit passes inside a handler
// that the limit cuts (a simulated run whose world ends, as a power loss
// would end it, even in the middle of a procedure). It is no error of the
// program's: nothing may catch it but the one who set the limit. From then
// on the loop has ended and handles nothing.
struct TimeLimitCut {};

class TimerLoop : public EventLoop {
public:
    explicit TimerLoop(Clock& clock) : clock_(clock) {}

    void SetDispatcher(Dispatcher dispatcher) override { dispatch_ = std::move(dispatcher); }
    void StartTimer(int id, uint32_t intervalMs) override;
    void StopTimer(int id) override;
    bool TimerRunning(int id) const override;
    void HandlePendingEvents() override;
    void WaitForEvents(uint32_t maxMs) override;
    void RunUntilClosed() override;
    void EndLoop() override {
        if (ending_ == LoopEnding::Running) ending_ = LoopEnding::Closed;
        ended_ = true;
    }
    bool Ended() const override { return ended_; }

    // Input arriving at a given tick (a click, a key, the title-bar close).
    void ScheduleInput(uint32_t atTick, WindowEvent event);
    // Runs the loop until the given tick or until it ends, whichever is first.
    void RunUntil(uint32_t tick);
    // From this tick on, RunUntilClosed closes the window as the title bar
    // would, at the first moment no handler runs, even while timers keep
    // running. Inside a handler for which cutsHandler says so, the next pass
    // over the pending events throws TimeLimitCut instead.
    void SetTimeLimit(uint32_t tick, std::function<bool()> cutsHandler = nullptr) {
        limit_ = tick;
        cutsHandler_ = std::move(cutsHandler);
    }
    LoopEnding ending() const { return ending_; }

protected:
    // Blocks for at most ms or until input arrives. Default: a plain sleep,
    // right for hosts whose only events are timers and scheduled input.
    virtual void BlockFor(uint32_t ms) { clock_.Sleep(ms); }
    // True while the host can still deliver input that nobody scheduled (a shown window).
    virtual bool ExternalInputPossible() const { return false; }

    Clock& clock_;

private:
    struct Timer {
        uint32_t interval = 1;
        uint32_t due = 0;
        bool running = false;
    };
    struct Input {
        uint32_t due;
        WindowEvent event;
    };

    // The oldest event due at `now` that has not been handled yet: a timer id,
    // or 0 with the index of an input. Nothing due: nullopt.
    struct Due {
        int timerId;
        std::size_t input;
    };
    std::optional<Due> OldestDue(uint32_t now) const;
    void FireTimer(int id);
    std::optional<uint32_t> MsUntilNextEvent(uint32_t now) const;
    void Dispatch(const WindowEvent& event);
    void CloseAsOperator(LoopEnding why);
    // Throws TimeLimitCut when the limit has passed inside a handler it cuts.
    void CutAtTimeLimit(uint32_t now);

    Dispatcher dispatch_;
    std::map<int, Timer> timers_;
    std::vector<Input> inputs_;   // in the order they were scheduled
    bool ended_ = false;
    LoopEnding ending_ = LoopEnding::Running;
    std::optional<uint32_t> limit_;
    std::function<bool()> cutsHandler_;
    int dispatching_ = 0;   // handlers running now, nested through their waits
};

}  // namespace nuv
