/*
 * Checks the family table against the rules the rest of the code relies on, and turns each broken
 * rule into a line that names the row. Every row gets the per-row checks of its mode searches,
 * image sizes and update settings. The first row seen of each family stands for that family. It
 * starts the coverage count over all rows, later rows of the family are compared with it, and the
 * checks between families run over these first rows only. AssertFamilyTableConsistent prints the
 * problems and asserts that there are none, in debug builds only.
 */
#include "protocol/family_table_check.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>

#include "image/image_layout.h"

namespace nuv {

namespace {

using Problems = std::vector<std::string>;
using Rows = std::span<const FamilyTraits>;

// These are the chip classes that coverage is counted for: the whole range 0 to 3 of ChipClass.
constexpr ChipClass kChipClasses[] = {0, 1, 2, 3};

void Add(Problems& problems, const FamilyTraits& row, const std::string& what) {
    problems.push_back(std::string(row.name) + ": " + what);
}

bool Has(std::span<const wire::UsagePair> usages, wire::UsagePair pair) {
    return std::find(usages.begin(), usages.end(), pair) != usages.end();
}

// Usages are compared element by element, so two searches match when they list the same pairs in
// the same order, even when the pairs come from different arrays.
bool SameSearch(const ModeSearch& a, const ModeSearch& b) {
    return a.mode == b.mode && a.filter == b.filter &&
           std::equal(a.usages.begin(), a.usages.end(), b.usages.begin(), b.usages.end());
}

bool SameProbe(const StartupProbe& a, const StartupProbe& b) {
    return a.interfaces == b.interfaces && a.offWithIgnore8910 == b.offWithIgnore8910 && a.precedence == b.precedence;
}

bool SameSizes(const AcceptedSizes& a, const AcceptedSizes& b) {
    return a.firmwareFromLimit == b.firmwareFromLimit && a.parameterImage == b.parameterImage &&
           std::equal(a.firmwareSizes.begin(), a.firmwareSizes.end(), b.firmwareSizes.begin(), b.firmwareSizes.end());
}

// What every row of a family repeats.
bool SameFamilyFacts(const FamilyTraits& a, const FamilyTraits& b) {
    // Name, family, variant, chip classes and update traits are left out, because those may differ
    // between the rows of one family.
    return SameSearch(a.application, b.application) && SameSearch(a.flash, b.flash) && SameProbe(a.probe, b.probe) &&
           SameSizes(a.sizes, b.sizes) && a.versionField == b.versionField &&
           a.clockByteOffset == b.clockByteOffset && a.loadCodeBlocks == b.loadCodeBlocks &&
           a.identifiesChipAtStartup == b.identifiesChipAtStartup;
}

// Only the exact firmwareSizes count here; an image accepted through firmwareFromLimit does not.
bool Accepts(const AcceptedSizes& sizes, int64_t size) {
    return std::find(sizes.firmwareSizes.begin(), sizes.firmwareSizes.end(), size) != sizes.firmwareSizes.end();
}

void CheckSearches(Problems& problems, const FamilyTraits& row) {
    if (row.application.usages.empty() || row.flash.usages.empty()) Add(problems, row, "a mode searches nothing");
    if (row.application.mode == row.flash.mode) Add(problems, row, "the application and flash modes are one");
    // Leave and Disconnect are reported as searching nothing, because ConnectDevice connects in
    // neither of them.
    for (DeviceMode mode : {row.application.mode, row.flash.mode})
        if (mode == DeviceMode::Leave || mode == DeviceMode::Disconnect) Add(problems, row, "a mode searches nothing");
    if (row.flash.filter != ProductIdFilter::None)
        Add(problems, row, "MAINTARGETPID pins the flash mode, whose product ID is another");
    if (row.variantDD && !Has(row.flash.usages, kVariantDDUsage))
        Add(problems, row, "a DD variant whose flash mode never searches the DD usage");
}

void CheckImages(Problems& problems, const FamilyTraits& row) {
    const AcceptedSizes& sizes = row.sizes;
    // A family whose 1 KB images are load-code blocks must accept them as firmware, and must not
    // also take them as parameter images.
    if (row.loadCodeBlocks && (!Accepts(sizes, kBlockImageSize) || sizes.parameterImage))
        Add(problems, row, "1 KB load-code blocks need 1 KB firmware images and no parameter images");
    const bool fixedPosition = std::any_of(sizes.firmwareSizes.begin(), sizes.firmwareSizes.end(), IsFixedPositionSize);
    if (row.identifiesChipAtStartup && !fixedPosition)
        Add(problems, row, "identifies the chip for fixed-position images it never accepts");
}

void CheckUpdate(Problems& problems, const FamilyTraits& row) {
    const UpdateTraits& update = row.update;
    if (!update.readsVersionField && update.oemHeadLength == 0) Add(problems, row, "the update reads no version");
    if (update.oemHeadLength < 0 || update.oemHeadLength > kDeviceHeadLength)
        Add(problems, row, "reads more of the device than the update's 2 KB copy holds");
    if ((row.versionField == FirmwareVersionField::OemVersion) != (update.oemHeadLength > 0))
        Add(problems, row, "the window shows another version field than the update reads");
    if (update.oldVersionInVersionField && !update.readsVersionField)
        Add(problems, row, "the old version at the version field, which it never reads");
    if (update.checksCompatibility && !update.readsVersionField)
        Add(problems, row, "the vector-table check needs the device's first 2 KB, which it never reads");
    // head is how much of the device the update reads: 2048 bytes with readsVersionField, or the
    // OEM head length when that is larger. For example, the FF89 class-0 row reads 256 bytes, so
    // its clock byte offset must lie between 0 and 255.
    const int64_t head = std::max<int64_t>(update.readsVersionField ? kDeviceHeadLength : 0, update.oemHeadLength);
    if (update.showsPreloadVersion && (row.clockByteOffset < 0 || row.clockByteOffset >= head))
        Add(problems, row, "shows a clock byte it does not read from the device");
}

// Every device of a family has exactly one row: each chip class, and the DD
// variant where the family's flash mode shows it.
void CheckCoverage(Problems& problems, Rows rows, const FamilyTraits& first) {
    // For each class from 0 to 3 the code counts, across all rows, the rows of this family and
    // variant that cover the class. It counts again for the DD variant when the family's first
    // flash search includes the DD usage. Any count other than one is reported. For FF89, class 0
    // is covered only by its Zero row and class 2 only by its NotZero row, so each count is 1.
    const bool variants[] = {false, true};
    for (bool variantDD : variants) {
        if (variantDD && !Has(first.flash.usages, kVariantDDUsage)) continue;
        for (ChipClass chipClass : kChipClasses) {
            const auto count = std::count_if(rows.begin(), rows.end(), [&](const FamilyTraits& row) {
                const bool covers = row.chipClasses == ChipClasses::Any ||
                                    (row.chipClasses == ChipClasses::Zero) == (chipClass == 0);
                return row.family == first.family && row.variantDD == variantDD && covers;
            });
            if (count == 1) continue;
            Add(problems, first,
                std::string(count == 0 ? "no row" : "more than one row") + (variantDD ? " for the DD variant" : "") +
                    " for chip class " + std::to_string(chipClass));
        }
    }
}

void CheckFamilies(Problems& problems, Rows rows, const std::vector<const FamilyTraits*>& firsts) {
    int fallbacks = 0;
    for (const FamilyTraits* a : firsts) {
        if (a->probe.interfaces == ProbedInterfaces::None) ++fallbacks;
        // Every ordered pair is checked, so a clash between two families is reported once under
        // each of them.
        for (const FamilyTraits* b : firsts) {
            if (a == b) continue;
            if (a->application.mode == b->application.mode || a->application.mode == b->flash.mode)
                Add(problems, *a, std::string("its application mode is also one of ") + b->name);
            // Two families may share a flash mode only with identical searches, as the default and
            // FF85 families share theirs.
            if (a->flash.mode == b->flash.mode && !SameSearch(a->flash, b->flash))
                Add(problems, *a, std::string("shares its flash mode with ") + b->name + " but not its interfaces");
            const bool probes = a->probe.interfaces != ProbedInterfaces::None;
            // Precedence must be unique among the families that probe, because FamilyOf picks the
            // lowest.
            if (probes && a->probe.precedence == b->probe.precedence && b->probe.interfaces != ProbedInterfaces::None)
                Add(problems, *a, std::string("probes with the precedence of ") + b->name);
            // A probe that also tries a flash-mode interface must not overlap another family's
            // flash usages. Otherwise that other family's device, seen in flash mode, could count
            // as this family.
            if (a->probe.interfaces == ProbedInterfaces::ApplicationThenFlash &&
                std::any_of(b->flash.usages.begin(), b->flash.usages.end(),
                            [&](wire::UsagePair pair) { return Has(a->flash.usages, pair); }))
                Add(problems, *a, std::string("its probe would find the flash mode of ") + b->name);
        }
    }
    // The fallback is the family that FamilyOf returns when no probe finds anything.
    if (fallbacks != 1)
        Add(problems, rows.front(), "exactly one family must be the one left when no probe finds its own");
}

}  // namespace

std::vector<std::string> CheckFamilyTable(std::span<const FamilyTraits> rows) {
    // An empty table returns at once, so the later uses of rows.front() always have a row to use.
    if (rows.empty()) return {"the table has no rows"};
    Problems problems;
    std::vector<const FamilyTraits*> firsts;
    for (const FamilyTraits& row : rows) {
        CheckSearches(problems, row);
        CheckImages(problems, row);
        CheckUpdate(problems, row);
        const auto first = std::find_if(firsts.begin(), firsts.end(),
                                        [&](const FamilyTraits* seen) { return seen->family == row.family; });
        if (first == firsts.end()) {
            firsts.push_back(&row);
            CheckCoverage(problems, rows, row);
        } else if (!SameFamilyFacts(**first, row)) {
            Add(problems, row, std::string("differs from ") + (*first)->name + " in what the family has in common");
        }
    }
    // firsts holds one row per distinct family, so fewer than wire::kFamilyCount entries means
    // some family has no row.
    if (firsts.size() != wire::kFamilyCount) Add(problems, rows.front(), "a family has no row");
    CheckFamilies(problems, rows, firsts);
    return problems;
}

// This compiles to an empty function when NDEBUG is defined. Otherwise every problem is printed to
// stderr before the assert.
void AssertFamilyTableConsistent() {
#ifndef NDEBUG
    const std::vector<std::string> problems = CheckFamilyTable(FamilyTable());
    for (const std::string& problem : problems) std::fprintf(stderr, "Family table: %s\n", problem.c_str());
    assert(problems.empty());
#endif
}

}  // namespace nuv
