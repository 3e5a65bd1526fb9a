// The window port of the procedures, on Form1.
#pragma once

#include <string>

#include "procedures/window_port.h"

namespace nuv {

struct Program;

// Each override acts on the Program the port was built with. The port holds only a reference, so
// that Program must outlive it, as it does when the port is that Program's window member.
class FormWindowPort : public WindowPort {
public:
    explicit FormWindowPort(Program& program) : program_(program) {}

    void SetProgress(int percent) override;
    void PumpEvents() override;
    void GiveBackSystemMenu() override;
    void ShowFinishedPicture() override;
    void SetVersionLine(const std::string& caption) override;
    void ShowConnection(ConnectOutcome outcome) override;
    void StartAlarmBlink() override;
    void CloseMainWindow() override;
    void HoldSessionEnd(bool held) override;

private:
    // Not owned by the port.
    Program& program_;
};

}  // namespace nuv
