// An event loop that lets an observer look at the program after every event
// it dispatches and every pass over the pending events, the moments when a
// window would repaint: what a view without a window of its own needs.
#pragma once

#include <functional>
#include <utility>

#include "platform/host.h"

namespace nuv {

class ObservedEventLoop : public EventLoop {
public:
    ObservedEventLoop(EventLoop& inner, std::function<void()> observe)
        : inner_(inner), observe_(std::move(observe)) {}

    void SetDispatcher(Dispatcher dispatcher) override {
        if (!dispatcher) {
            inner_.SetDispatcher(nullptr);
            return;
        }
        inner_.SetDispatcher([this, dispatcher = std::move(dispatcher)](const WindowEvent& event) {
            dispatcher(event);
            observe_();
        });
    }
    void StartTimer(int id, uint32_t intervalMs) override { inner_.StartTimer(id, intervalMs); }
    void StopTimer(int id) override { inner_.StopTimer(id); }
    bool TimerRunning(int id) const override { return inner_.TimerRunning(id); }
    void HandlePendingEvents() override {
        inner_.HandlePendingEvents();
        observe_();
    }
    void WaitForEvents(uint32_t maxMs) override {
        observe_();
        inner_.WaitForEvents(maxMs);
    }
    void RunUntilClosed() override { inner_.RunUntilClosed(); }
    void EndLoop() override { inner_.EndLoop(); }
    bool Ended() const override { return inner_.Ended(); }

private:
    EventLoop& inner_;
    std::function<void()> observe_;
};

}  // namespace nuv
