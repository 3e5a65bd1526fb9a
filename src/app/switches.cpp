/*
 * Matches command-line arguments against switch texts, with ASCII letters upper-cased, and applies
 * the "/S", docking, "/VF" and "/ERASE" rules to the run-time settings. FindSwitch scans the
 * host's arguments in order and can hand back the text that follows a switch.
 */
#include "app/switches.h"

#include <algorithm>
#include <cstddef>

#include "app/frame.h"

namespace nuv {

std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

int FindSwitch(const Frame& frame, const std::string& switchText, SwitchValueBuffer* valueBuffer) {
    for (const std::string& argument : frame.host.args) {
        const std::string upper = UpperCase(argument);
        if (upper == switchText) return 0;
        if (upper.rfind(switchText, 0) != 0) continue;
        // The value is capped at 255 characters, so the caller's zero-filled buffer keeps a final
        // zero. For example, "/fabc" against "/F" copies the upper-cased "ABC" and returns 3.
        const std::size_t length =
            std::min(upper.size() - switchText.size(), SwitchValueBuffer{}.size() - 1);
        if (valueBuffer) std::copy_n(upper.begin() + static_cast<std::ptrdiff_t>(switchText.size()),
                                     length, valueBuffer->begin());
        return static_cast<int>(length);
    }
    return -1;
}

void ApplySwitches(Frame& frame) {
    RuntimeSettings& runtime = frame.runtime;
    if (FindSwitch(frame, "/S", nullptr) != -1) {
        runtime.CloseOnPass = 1;
        runtime.CloseOnFail = 1;
    }
    if (frame.settings.DockingBurn == 1) {
        runtime.CloseOnPass = 0;
        runtime.CloseOnFail = 0;
    }
    if (FindSwitch(frame, "/VF", nullptr) != -1) runtime.SwitchMode = 1;
    // "/ERASE" is checked last, so with both "/VF" and "/ERASE" given SwitchMode ends at 2.
    if (FindSwitch(frame, "/ERASE", nullptr) != -1) runtime.SwitchMode = 2;
}

}  // namespace nuv
