#include "ui/console_view.h"

#include <algorithm>

#include "ui/program.h"

namespace nuv {

namespace {

constexpr int kBarWidth = 40;
constexpr const char* kClearLine = "\r\x1b[2K";
constexpr const char* kPlain = "\x1b[0m";
constexpr const char* kCloseWaits = "finishing the update first; stopping now would leave the device unusable";

// The window colours the whole message box; the terminal colours each line.
std::string ColourCode(const Colour& colour) {
    if (colour == colours::kRed) return "\x1b[31m";
    if (colour == colours::kGreen || colour == colours::kLime) return "\x1b[32m";
    return "";
}

// A message built from a format that ends in "\n" keeps it; the box shows no
// extra line for it, and neither does the terminal.
std::string WithoutLineFeed(std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace

ConsoleView::ConsoleView(Program& program)
    : program_(program), progress_(program.form.progressPosition), closesSaid_(program.closesAwaitingProcedure) {}

void ConsoleView::Write(const std::string& text) { program_.host.system.WriteStderr(text); }

std::string ConsoleView::ProgressLine() const {
    const int percent = std::clamp(progress_, 0, 100);
    const int filled = percent * kBarWidth / 100;
    return "Progress [" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(kBarWidth - filled), ' ') + "] " + std::to_string(percent) + "%";
}

void ConsoleView::Refresh() {
    const std::vector<std::string>& lines = program_.operatorMessages.lines;
    // The box was cleared when what was shown is no longer at its start.
    const bool cleared = lines.size() < shown_.size() || !std::equal(shown_.begin(), shown_.end(), lines.begin());
    if (cleared) shown_.clear();
    const bool newLines = lines.size() > shown_.size();
    const bool moved = program_.form.progressPosition != progress_;
    const bool closeWaits = program_.closesAwaitingProcedure > closesSaid_;
    if (!newLines && !moved && !closeWaits) return;

    std::string text = progressShown_ ? kClearLine : "";
    for (; closesSaid_ < program_.closesAwaitingProcedure; ++closesSaid_) text += std::string(kCloseWaits) + "\n";
    if (newLines) {
        const std::string colour = ColourCode(program_.operatorMessages.fontColour);
        for (size_t i = shown_.size(); i < lines.size(); ++i)
            text += colour + WithoutLineFeed(lines[i]) + (colour.empty() ? "" : kPlain) + "\n";
        shown_ = lines;
    }
    progress_ = program_.form.progressPosition;
    if (moved || progressShown_) {
        text += ProgressLine();
        progressShown_ = true;
    }
    Write(text);
}

void ConsoleView::Finish(uint32_t exitCode) {
    Refresh();
    std::string text = progressShown_ ? "\n" : "";
    text += "Exit code: ";
    text += std::to_string(exitCode);
    text += '\n';
    Write(text);
    progressShown_ = false;
}

}  // namespace nuv
