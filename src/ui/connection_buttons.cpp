#include "ui/connection_buttons.h"

namespace nuv {

namespace {

// The parameter step sits below the window's lower edge unless it is the step offered.
constexpr int kBelowWindowTop = 480;

}  // namespace

void ShowConnection(Form1& form, ConnectOutcome outcome) {
    switch (outcome) {
        case ConnectOutcome::FirmwareAccepted:
            form.Button2.enabled = true;
            form.Button3.enabled = false;
            form.Button4.enabled = false;
            form.GroupBox4.top = kBelowWindowTop;
            break;
        case ConnectOutcome::ParameterAccepted:
            form.Button2.enabled = false;
            form.Button3.enabled = false;
            form.Button4.enabled = true;
            form.GroupBox4.top = form.GroupBox2.top;
            break;
        case ConnectOutcome::SizeRejected: break;
        case ConnectOutcome::FlashMode:
            form.Button2.enabled = false;
            form.Button3.enabled = true;
            break;
        case ConnectOutcome::NotConnected:
            form.Button2.enabled = false;
            form.Button3.enabled = false;
            break;
    }
}

}  // namespace nuv
