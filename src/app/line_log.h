// A list of lines with the style it is shown in: the operator messages and
// the diagnostic trace. A line appended from a format ending in "\n" keeps it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/colour.h"

namespace nuv {

struct LineLog {
    std::vector<std::string> lines;
    int fontSizePt = 8;
    Colour fontColour = colours::kWindowText;

    void Clear() { lines.clear(); }
    void Append(std::string line) { lines.push_back(std::move(line)); }
};

}  // namespace nuv
