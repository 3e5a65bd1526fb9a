/*
 * Runtime helpers over the constant outcome rows.
 */
#include "app/outcome_table.h"

namespace nuv {

std::span<const Outcome> OutcomeTable() { return kOutcomeRows; }

// Drops every backtick: `/S` becomes /S.
std::string PlainText(std::string_view markdown) {
    std::string text;
    for (char c : markdown)
        if (c != '`') text += c;
    return text;
}

// A row with no lines gives the empty text.
std::string OutcomeLine(uint8_t code) { return std::string(OutcomeOf(code).lines[0]); }

}  // namespace nuv
