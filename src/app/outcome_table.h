// Every way a run can end, one row per exit code: what the operator and the
// result log get, whether a result log is written, and which CLOSEAPP
// setting closes the window. A deployment script sees only the code, so the
// README's exit-code table is tested against these rows word for word
// (situation and message), and the campaign judges runs by them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nuv {

enum class ResultLog : uint8_t {
    Lines,       // the result log holds one of the outcome's lines
    ErrorLine,   // the result log holds the error's own line
    None,        // no result log: the reason is shown only, or goes to standard error
};

// Which setting of section CLOSEAPP the ending consults before it closes the window.
enum class CloseRule : uint8_t { OnPass, OnFail, Never };

struct Outcome {
    uint8_t code;
    std::string_view name;   // the constant's name without its "k": exit_codes::kUpToDate is "UpToDate"
    ResultLog log;
    CloseRule close;
    // The outcome's own line; a second one stands in its place in one way of
    // working (the Update-button way, the board-folder rule).
    std::array<std::string_view, 2> lines;
    std::string_view label;       // the few words a tally prints beside the code; empty: the code alone
    std::string_view situation;   // when a run ends so (the README's words)
    std::string_view message;     // what the operator, the result log or standard error get (the README's words)

    constexpr std::span<const std::string_view> Lines() const {
        return std::span<const std::string_view>(lines).first(lines[0].empty() ? 0 : lines[1].empty() ? 1 : 2);
    }
};

inline constexpr std::array kOutcomeRows = {
    Outcome{0, "Success", ResultLog::Lines, CloseRule::OnPass, {"Success"}, "verified update",
            "a verified firmware update, load-code flow or parameter update; a verify-only or erase-only run that "
            "found its range equal to the image or blank; `--help` and `--version`, which print and touch no device "
            "or file. Nothing else ever sets 0",
            "\"Success\""},
    Outcome{1, "DeviceNotFound", ResultLog::Lines, CloseRule::OnFail,
            {"Can not Find Device! - 1",
             "Do not find the device, please close the update APP and plug-in the device to try again."},
            "device not found",
            "the device was not found in application mode; with `/S`, also the Update-button way without a device",
            "\"Can not Find Device! - 1\"; \"Do not find the device, please close the update APP and plug-in the "
            "device to try again.\""},
    Outcome{2, "OptionsRefused", ResultLog::None, CloseRule::Never, {}, "",
            "refused program options or simulated-device description (`--simulate` only)",
            "none, and no result log; one line on standard error"},
    Outcome{3, "FlashModeNotFound", ResultLog::Lines, CloseRule::OnFail, {"Can not Find Device! - 3"},
            "not back in flash mode",
            "the device did not come back in flash mode after the request to enter it; every non-zero code with "
            "`RETURNCODETYPE=1`",
            "\"Can not Find Device! - 3\""},
    Outcome{16, "UpdateFailed", ResultLog::Lines, CloseRule::OnFail, {"Failure"}, "update failed verification",
            "the firmware update or load-code flow failed verification after all attempts (a request that failed "
            "all its tries fails its attempt; no attempt starts once they have run 4 hours; with `/ERASE`, a range "
            "not found blank), the device's first 2 KB "
            "could not be read for the clock and vector-table checks, or an FF89 chip's class could not be read "
            "(the flash is then untouched); or an error cut the procedure off",
            "\"Failure\", after the error's line when an error cut it off"},
    Outcome{17, "ParameterUpdateFailed", ResultLog::Lines, CloseRule::OnFail, {"Failure"},
            "parameter update failed",
            "the parameter update failed: a difference, a request that got no answer, fewer bytes saved than "
            "written, a refused file, or an error that cut it off",
            "\"Failure\", after the reason for a refused file (\"Error!! This is not NUV Parameters file!\", "
            "\"Error!! The Size of Parameters File is not match !!\", \"Size error.\") or the error's line"},
    Outcome{32, "NoImageNoDevice", ResultLog::Lines, CloseRule::OnFail, {"Can not Find Device! - 1"}, "",
            "no image chosen, and the device did not answer the version rule's connection",
            "\"Can not Find Device! - 1\""},
    Outcome{33, "SeveralImages", ResultLog::Lines, CloseRule::OnFail,
            {"Not more than two update files in the same folder."}, "",
            "two or more candidate images and no rule chose one",
            "\"Not more than two update files in the same folder.\""},
    Outcome{34, "NoImage", ResultLog::Lines, CloseRule::OnFail,
            {"Can not find update file.",
             "Detect error - update the device doesn't meet the update condition, the device can't be updated."},
            "", "no image chosen",
            "\"Can not find update file.\" (board-folder rule: \"Detect error - update the device doesn't meet the "
            "update condition, the device can't be updated.\")"},
    Outcome{35, "UpToDate", ResultLog::Lines, CloseRule::OnPass, {"FW is up to date!"}, "",
            "the device already holds the same or a newer firmware (never while an update begun on this machine "
            "is not verified: `FWVerPending`, below)",
            "\"FW is up to date!\""},
    Outcome{36, "StartupChecksum", ResultLog::Lines, CloseRule::OnFail, {"##Checksum Error##"}, "",
            "the image chosen at start-up failed its checksum", "\"##Checksum Error##\""},
    // Without it a run ended by an error would end with 0, as if it had succeeded.
    Outcome{37, "StartupError", ResultLog::ErrorLine, CloseRule::OnFail, {}, "start-up run ended by an error",
            "an error ended the start-up run: a configuration file that cannot be read or holds a malformed "
            "number or a count or delay above its limit (below), an image or image folder that cannot be read, "
            "a version text that is not a number",
            "the error's own line, also on standard error, e.g. \"[DEVICE] PROGRAMFAILRETRY=2147483647 is above "
            "its limit of 100\""},
    Outcome{38, "AwaitsConfirmation", ResultLog::Lines, CloseRule::OnFail,
            {"The update waits for the operator's confirmation (CTRL and Update), which a hidden window (/S) "
             "cannot get."},
            "",
            "`/S` in the Update-button way (`PELMORA_UPDATEBUTTON`): the update waits for the operator's CTRL and "
            "\"Update\", which a hidden window cannot get",
            "\"The update waits for the operator's confirmation (CTRL and Update), which a hidden window (/S) "
            "cannot get.\""},
    // ExitCode holds this from the process start and from the start of every
    // start-up run and procedure until an outcome sets it, so a close
    // request, Ctrl+C or an error that cuts a run short never reads as success.
    Outcome{40, "EndedBeforeResult", ResultLog::None, CloseRule::Never, {}, "ended before a result",
            "the run ended before any outcome: a close request (the title bar; on Windows also `taskkill` without "
            "`/F` or the end of the session; on Linux Ctrl+C, SIGTERM or SIGHUP) before the device was found, "
            "while it waited for the device or during the switch into flash mode; an error outside a procedure "
            "that left no result; a simulated run cut off at `ENDAFTER` during a procedure, or whose calls "
            "differed from the record it replays (`REPLAY`)",
            "none, and no result log"},
    Outcome{41, "NoVersionInFlashMode", ResultLog::Lines, CloseRule::OnFail,
            {"The device is in flash mode: its firmware version cannot be read, so the update image cannot be "
             "chosen by version."},
            "",
            "the version rule (`PROJECTNAME1`) found the device only in flash mode, beside two or more candidate "
            "images: a device in flash mode gives no version, so none can be chosen (with one image, or with the "
            "image of the version an unverified update began, `FWVerPending`, that one is written)",
            "\"The device is in flash mode: its firmware version cannot be read, so the update image cannot be "
            "chosen by version.\""},
    // The parameter machine cannot run beside the update machine, which would
    // give the unit a flash-mode request and a firmware update with the 1 KB image.
    Outcome{42, "ParameterImageWhileDocking", ResultLog::Lines, CloseRule::OnFail,
            {"A parameter image cannot be written in docking mode."}, "",
            "docking mode: a start-up re-run chose a 1 KB parameter image for the next unit, which the update "
            "machine cannot write; the unit is left alone and the machine waits for the next one",
            "\"A parameter image cannot be written in docking mode.\""},
    Outcome{43, "AnotherUpdateRunning", ResultLog::None, CloseRule::Never, {}, "",
            "another update is running: a second run started while one holds the update lock (below) ends at "
            "once, touching no device and no file",
            "none, and no result log; one line on standard error, \"Another update is running (it holds ...); "
            "this run did nothing.\""},
    // An update that could not be recorded could be cut off and then look
    // finished to the next run: it leaves the flash alone.
    Outcome{44, "UpdateNotRecorded", ResultLog::Lines, CloseRule::OnFail,
            {"The update was not started: its record could not be written."}, "update record not written",
            "the firmware update could not write its pending-update record (`FWVerPending`, below) just before "
            "the flash would first change: nothing was erased or written, and the device stays in flash mode",
            "the line naming the record and the reason (also on standard error), then \"The update was not "
            "started: its record could not be written.\""},
    // Refusals before any flash change: the device stays in flash mode.
    Outcome{161, "ImageTooShort", ResultLog::None, CloseRule::Never, {"Size error."}, "refused: image too short",
            "no image, or nothing to write above the 8 KB boot region of a device that keeps it",
            "\"Size error.\" (shown only: no result log)"},
    Outcome{162, "ClockMismatch", ResultLog::None, CloseRule::Never, {"Clock setting not match."},
            "refused: clock settings differ", "the clock settings of image and device differ",
            "\"Clock setting not match.\" (shown only: no result log)"},
    // Its line names the first byte that differs.
    Outcome{163, "VectorTableMismatch", ResultLog::None, CloseRule::Never, {}, "refused: vector tables differ",
            "the vector tables of image and device differ", "\"IVT Error(...).\" (shown only: no result log)"},
    Outcome{177, "LoadCodeSize", ResultLog::None, CloseRule::Never, {"Size error."}, "",
            "a load-code image that is empty or longer than 1 KB, whose length is 0 or runs past the block or the "
            "file, or whose address is not on a 1 KB boundary",
            "\"Size error.\" (shown only: no result log)"},
    Outcome{178, "LoadCodeMagic", ResultLog::None, CloseRule::Never, {}, "",
            "a load-code image that does not begin with the magic 0x8910", "none, and no result log"},
};

namespace outcome_table_detail {

constexpr bool Unique() {
    for (size_t i = 0; i < kOutcomeRows.size(); ++i)
        for (size_t j = i + 1; j < kOutcomeRows.size(); ++j)
            if (kOutcomeRows[i].code == kOutcomeRows[j].code || kOutcomeRows[i].name == kOutcomeRows[j].name)
                return false;
    return true;
}
static_assert(Unique(), "an exit code or its name is in the outcome table twice");

}  // namespace outcome_table_detail

// The code of the row with this name; a name without a row does not compile.
consteval uint8_t CodeNamed(std::string_view name) {
    for (const Outcome& row : kOutcomeRows)
        if (row.name == name) return row.code;
    throw std::logic_error("no outcome of this name");
}

std::span<const Outcome> OutcomeTable();

// The row of an exit code; none for a code no outcome has.
constexpr const Outcome* FindOutcome(uint32_t code) {
    for (const Outcome& row : kOutcomeRows)
        if (row.code == code) return &row;
    return nullptr;
}

// The row of a code the program sets: one of exit_codes, which are read from
// the rows, so that a code without a row cannot come about.
// (No pointer test: GCC's sanitizers make that no constant expression.)
constexpr const Outcome& OutcomeOf(uint8_t code) {
    for (const Outcome& row : kOutcomeRows)
        if (row.code == code) return row;
    throw std::logic_error("an exit code without an outcome");
}

// The outcome's own line (its first).
std::string OutcomeLine(uint8_t code);

// A README cell as plain text: the backticks around names go.
std::string PlainText(std::string_view markdown);

}  // namespace nuv
