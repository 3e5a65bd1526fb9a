// The family table's self-check: rows that contradict each other or what the
// code relies on. A test runs it, and a debug build asserts it at start-up.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "protocol/family_traits.h"

namespace nuv {

// One line per problem, naming the row; empty when the rows are consistent.
std::vector<std::string> CheckFamilyTable(std::span<const FamilyTraits> rows);

// Asserts (in debug builds) that the program's own table passes.
void AssertFamilyTableConsistent();

}  // namespace nuv
