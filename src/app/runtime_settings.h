// The values the program works with where it changes them after reading
// DRAV.ini, kept apart from Settings, which holds what the last reading came
// to. A key with a run-time copy is read with the copy as its current value
// (a key the file lacks keeps what the run made of it) and sets both.
#pragma once

#include <cstdint>
#include <string>

#include "app/settings.h"

namespace nuv {

struct RuntimeSettings {
    // HWID of MAIN; the board rule replaces it by the first OTHERHWID entry present.
    std::string MainHWid = Settings{}.MainHWid;
    // PASS and FAIL of CLOSEAPP; "/S" sets both, DOCKINGBURN=1 then clears both.
    int32_t CloseOnPass = Settings{}.CloseOnPass;
    int32_t CloseOnFail = Settings{}.CloseOnFail;
    // REPORTID of MAIN; back to the fixed ID when the handshake fails with another.
    uint8_t ReportId = Settings{}.ReportId;
    // 0 normal, 1 verify only ("/VF"), 2 erase only ("/ERASE"); set at every
    // full reading, never back to 0.
    int32_t SwitchMode = 0;
    // 1 once the image folder was chosen by PELMORA_DEFAULTPATCH.
    int32_t DefaultPatchUsed = 0;
};

}  // namespace nuv
