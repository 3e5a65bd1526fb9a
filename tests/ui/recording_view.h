// A window view that records what the program asks of it, and answers the
// system's session-end query as the Windows view does.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_view.h"

namespace nuv::testing {

class RecordingView : public WindowView {
public:
    void Attach(Describe describe) override { this->describe = std::move(describe); }
    void ShowErrorMessage(const std::string& text) override { errors.push_back(text); }
    std::optional<std::string> ChooseFile(const std::string& filter) override {
        filters.push_back(filter);
        return "C:\\images\\fw.bin";
    }
    bool OnScreen() const override { return onScreen; }
    void AttachSessionEnd(std::function<void()> ending) override { sessionEnding = std::move(ending); }
    void HoldSessionEnd(const std::string& reason) override {
        held = reason;
        holds.push_back(reason);
    }
    void ReleaseSessionEnd() override {
        held.clear();
        holds.emplace_back();
    }
    // The answer to the system's query whether the session may end now.
    bool SessionMayEnd() const { return held.empty(); }

    Describe describe;
    bool onScreen = true;
    std::vector<std::string> errors;
    std::vector<std::string> filters;
    std::function<void()> sessionEnding;
    std::string held;                  // the reason held now; empty: none
    std::vector<std::string> holds;    // each reason held, and an empty text for each release
};

}  // namespace nuv::testing
