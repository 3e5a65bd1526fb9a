/*
 * Builds the texts printed for --version and --help: the fixed usage text followed by one line for
 * each entry of the outcome table.
 */
#include "entry/usage_text.h"

#include <string_view>

#include "app/outcome_table.h"
#include "entry/program_version.h"

namespace nuv {

namespace {

// The last line introduces the exit-code table, which UsageText appends below it.
constexpr const char* kUsage =
    "Usage: NUVDravFlasher [/S] [/VF | /ERASE] [/F<file>] [--report=FILE]\n"
    "                      [--record=FILE] [--simulate=FILE [--virtual-time]]\n"
    "       NUVDravFlasher --help | /?\n"
    "       NUVDravFlasher --version\n"
    "\n"
    "Updates the sensor hub's firmware with the image beside the program, as DRAV.ini\n"
    "(beside the program) says.\n"
    "\n"
    "Switches:\n"
    "  /S                 silent: no window; the run ends by itself with an exit code\n"
    "  /VF                verify only: compare the device's flash with the image\n"
    "                     (its copy goes to flashbin.000)\n"
    "  /ERASE             erase only\n"
    "  /F<file>           update with the image of this name beside the program\n"
    "                     (e.g. /Ffirmware.bin; case does not matter)\n"
    "\n"
    "Options:\n"
    "  --report=FILE      at the run's end, write a JSON run report to FILE\n"
    "  --simulate=FILE    update the simulated sensor hub that FILE describes\n"
    "                     instead of a device\n"
    "  --virtual-time     with --simulate: run on a virtual clock, headless\n"
    "  --record=FILE      write every call into the device services to FILE\n"
    "  --help, /?         print this text and end with 0\n"
    "  --version          print the program's version and end with 0\n"
    "\n"
    "Exit codes (with RETURNCODETYPE=1 in DRAV.ini every non-zero code becomes 3):\n";

}  // namespace

std::string VersionText() { return std::string("NUVDravFlasher ") + NUV_VERSION_TEXT; }

std::string UsageText() {
    std::string text = VersionText() + " - sensor-hub firmware update tool\n\n" + kUsage;
    for (const Outcome& outcome : OutcomeTable()) {
        std::string code = std::to_string(outcome.code);
        // Codes are padded to five characters so the situations line up: 12 becomes "12   ". A
        // longer code would be cut to five characters.
        code.resize(5, ' ');
        text += "  " + code + PlainText(outcome.situation) + "\n";
    }
    return text;
}

}  // namespace nuv
