/*
 * Tests that ShowConnection turns each connect outcome into the allowed step buttons and, for some
 * outcomes, a new GroupBox4 position. Every outcome is run from an all-enabled and an all-disabled
 * start, and the form's buttons must always end equal to the recorded AllowedSteps.
 */
#include "ui/connection_buttons.h"

#include <gtest/gtest.h>

namespace nuv {
namespace {

// The three step-button enabled flags plus GroupBox4's top, compared as one value.
struct Buttons {
    bool button2, button3, button4;
    int groupBox4Top;
    bool operator==(const Buttons&) const = default;
};

Buttons Read(const Form1& form) {
    return {form.Button2.enabled, form.Button3.enabled, form.Button4.enabled, form.GroupBox4.top};
}

// Each outcome from two opposite starting records: what it allows and what it
// leaves, drawn on the step buttons as recorded.
TEST(ShowConnection, EachOutcomeSetsItsStepsAndLeavesTheRest) {
    // 123 is a position no outcome sets, so an unchanged top shows the outcome left the box where
    // it was.
    const Buttons allOn{true, true, true, 123};
    const Buttons allOff{false, false, false, 123};
    const struct {
        ConnectOutcome outcome;
        Buttons fromAllOn, fromAllOff;
    } cases[] = {
        {ConnectOutcome::FirmwareAccepted, {true, false, false, 480}, {true, false, false, 480}},
        {ConnectOutcome::ParameterAccepted, {false, false, true, 352}, {false, false, true, 352}},
        {ConnectOutcome::SizeRejected, allOn, allOff},
        {ConnectOutcome::FlashMode, {false, true, true, 123}, {false, true, false, 123}},
        {ConnectOutcome::NotConnected, {false, false, true, 123}, allOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        for (const auto& [start, expected] : {std::pair{allOn, c.fromAllOn}, std::pair{allOff, c.fromAllOff}}) {
            AllowedSteps steps{start.button2, start.button3, start.button4};
            Form1 form;
            // Draws the start record first so the form matches the steps; the top is set after, so
            // drawing cannot overwrite it.
            DrawAllowedSteps(form, steps);
            form.GroupBox4.top = start.groupBox4Top;
            ShowConnection(steps, form, c.outcome);
            EXPECT_EQ(Read(form), expected);
            EXPECT_EQ(steps, (AllowedSteps{expected.button2, expected.button3, expected.button4}));
        }
    }
}

}  // namespace
}  // namespace nuv
