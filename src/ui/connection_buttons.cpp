#include "ui/connection_buttons.h"

namespace nuv {

namespace {

// The parameter step sits below the window's lower edge unless it is the step offered.
constexpr int kBelowWindowTop = 480;

}  // namespace

void ShowConnection(AllowedSteps& steps, Form1& form, ConnectOutcome outcome) {
    RecordConnection(steps, outcome);
    DrawAllowedSteps(form, steps);
    if (outcome == ConnectOutcome::FirmwareAccepted) form.GroupBox4.top = kBelowWindowTop;
    if (outcome == ConnectOutcome::ParameterAccepted) form.GroupBox4.top = form.GroupBox2.top;
}

}  // namespace nuv
