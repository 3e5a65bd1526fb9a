/*
 * Checks the family table two ways. First, CheckFamilyTable must find nothing wrong with the
 * program's own rows. Second, it must name the right row when a copy of those rows is spoiled in
 * one known way. Each spoiled case starts from a fresh copy and passes when any returned problem
 * line begins with the expected text. A last test checks that TraitsOf picks a row by the device's
 * family, its DD usage and its chip class, and that ChipClassMatters tells which families split
 * their rows by chip class.
 */
#include "protocol/family_table_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "image/image_layout.h"
#include "protocol/family_traits.h"

namespace nuv {
namespace {

using wire::Family;
using Rows = std::vector<FamilyTraits>;
using Lines = std::vector<std::string>;

// Any line returned here names a row of the program's table that breaks one of the rules the later
// cases spoil.
TEST(FamilyTable, RowsAreConsistent) { EXPECT_EQ(CheckFamilyTable(FamilyTable()), Lines{}); }

// A mutable copy, so each case can spoil its own rows while the program's table stays as it is.
Rows ProgramTable() { return Rows(FamilyTable().begin(), FamilyTable().end()); }

// The named row must exist: the found iterator is dereferenced without a check, so a mistyped name
// breaks the test itself.
FamilyTraits& Row(Rows& rows, const std::string& name) {
    return *std::find_if(rows.begin(), rows.end(), [&](const FamilyTraits& row) { return row.name == name; });
}

// Changes every row of the family alike, so that only the fault itself shows.
void ForFamily(Rows& rows, Family family, const std::function<void(FamilyTraits&)>& change) {
    for (FamilyTraits& row : rows)
        if (row.family == family) change(row);
}

// Same precondition as Row; only the first row with that name is erased.
void Remove(Rows& rows, const std::string& name) {
    rows.erase(std::find_if(rows.begin(), rows.end(), [&](const FamilyTraits& row) { return row.name == name; }));
}

// A one-entry size list that replaces one row's firmware sizes, so that row no longer agrees with
// the other rows of its family.
constexpr int64_t kNoSizes[] = {129024};

// One spoiled row can break several rules at once, so a case only requires that its own line
// appears among the problems, not that it is the only one.
TEST(FamilyTable, SelfCheckRejectsInconsistentRows) {
    struct Case {
        const char* fault;
        std::function<void(Rows&)> spoil;
        std::string problem;   // "<row>: <what>", as a prefix
    };
    const Case cases[] = {
        {"rows of a family disagree",
         [](Rows& r) { Row(r, "FF89, other chip classes").sizes.firmwareSizes = kNoSizes; },
         "FF89, other chip classes: differs from FF89, chip class 0"},
        {"a chip class without a row", [](Rows& r) { Remove(r, "FF89, chip class 0"); },
         "FF89, other chip classes: no row for chip class 0"},
        {"two rows for one chip class",
         [](Rows& r) { Row(r, "FF89, other chip classes").chipClasses = ChipClasses::Any; },
         "FF89, chip class 0: more than one row for chip class 0"},
        {"a flash mode showing the DD usage without its row", [](Rows& r) { Remove(r, "FF85, DD variant"); },
         "FF85: no row for the DD variant for chip class 0"},
        {"a DD row for a flash mode without the DD usage",
         [](Rows& r) {
             // A copy of the plain FF52 row, renamed and flagged as a DD variant, gives FF52 a DD
             // row even though its flash mode never searches the DD usage.
             FamilyTraits dd = Row(r, "FF52");
             dd.name = "FF52, DD variant";
             dd.variantDD = true;
             r.push_back(dd);
         },
         "FF52, DD variant: a DD variant whose flash mode never searches the DD usage"},
        {"two families, one application mode",
         [](Rows& r) { ForFamily(r, Family::FF52, [](FamilyTraits& t) { t.application.mode = DeviceMode::ApplicationFF89; }); },
         "FF89, chip class 0: its application mode is also one of FF52"},
        {"one mode both application and flash",
         [](Rows& r) { ForFamily(r, Family::FF52, [](FamilyTraits& t) { t.application.mode = DeviceMode::FlashFF89; }); },
         "FF52: its application mode is also one of FF89"},
        {"a shared flash mode searching other interfaces",
         [](Rows& r) {
             // FF52 takes FF89's flash mode but keeps its own interfaces, so two families share a
             // mode while searching differently.
             ForFamily(r, Family::FF52, [](FamilyTraits& t) { t.flash.mode = DeviceMode::FlashFF89; });
         },
         "FF89, chip class 0: shares its flash mode with FF52 but not its interfaces"},
        {"MAINTARGETPID pinning a flash mode",
         [](Rows& r) { ForFamily(r, Family::FF52, [](FamilyTraits& t) { t.flash.filter = ProductIdFilter::Applies; }); },
         "FF52: MAINTARGETPID pins the flash mode"},
        {"two probes of one precedence",
         [](Rows& r) { ForFamily(r, Family::FF52, [](FamilyTraits& t) { t.probe.precedence = 1; }); },
         "FF89, chip class 0: probes with the precedence of FF52"},
        {"a probe that finds another family's flash mode",
         [](Rows& r) {
             // Probing the application interface and then the flash one makes FF85's probe reach
             // the default family's flash mode.
             ForFamily(r, Family::FF85, [](FamilyTraits& t) { t.probe.interfaces = ProbedInterfaces::ApplicationThenFlash; });
         },
         "FF85: its probe would find the flash mode of default"},
        {"no family left when no probe finds its own",
         [](Rows& r) {
             // The braces set the probe's three members in declaration order. With default probing
             // only the application interface, no family is left as the one chosen when no probe
             // finds its own.
             ForFamily(r, Family::Default, [](FamilyTraits& t) { t.probe = {ProbedInterfaces::Application, false, 4}; });
         },
         "default: exactly one family must be the one left"},
        {"load-code blocks taken for parameter images",
         [](Rows& r) { ForFamily(r, Family::FF89, [](FamilyTraits& t) { t.sizes.parameterImage = true; }); },
         "FF89, chip class 0: 1 KB load-code blocks need"},
        {"the chip identified for sizes never accepted",
         [](Rows& r) { ForFamily(r, Family::FF52, [](FamilyTraits& t) { t.identifiesChipAtStartup = true; }); },
         "FF52: identifies the chip for fixed-position images"},
        {"a head beyond the update's 2 KB copy", [](Rows& r) { Row(r, "FF52").update.oemHeadLength = 4096; },
         "FF52: reads more of the device than the update's 2 KB copy holds"},
        {"the window's version from another field",
         [](Rows& r) { ForFamily(r, Family::FF52, [](FamilyTraits& t) { t.versionField = FirmwareVersionField::Version; }); },
         "FF52: the window shows another version field than the update reads"},
        {"the vector-table check without the first 2 KB",
         [](Rows& r) { Row(r, "FF89, chip class 0").update.checksCompatibility = true; },
         "FF89, chip class 0: the vector-table check needs the device's first 2 KB"},
        {"the old version where nothing is read",
         [](Rows& r) { Row(r, "FF89, chip class 0").update.oldVersionInVersionField = true; },
         "FF89, chip class 0: the old version at the version field"},
        {"a clock byte beyond the bytes read", [](Rows& r) { Row(r, "FF89, chip class 0").update.oemHeadLength = 64; },
         "FF89, chip class 0: shows a clock byte it does not read"},
        {"no version read at all",
         [](Rows& r) {
             // Both switches are cleared on the same row, since the expected line is about reading
             // no version at all.
             FamilyTraits& row = Row(r, "default");
             row.update.readsVersionField = false;
             row.update.checksCompatibility = false;
         },
         "default: the update reads no version"},
        {"a family without rows", [](Rows& r) { Remove(r, "FF52"); }, "default: a family has no row"},
    };
    // Every case spoils a fresh copy, so no fault carries over into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Rows rows = ProgramTable();
        c.spoil(rows);
        const Lines problems = CheckFamilyTable(rows);
        // rfind with position 0 only matches at the start, so this is a starts-with test against
        // the expected prefix.
        const bool named = std::any_of(problems.begin(), problems.end(),
                                       [&](const std::string& line) { return line.rfind(c.problem, 0) == 0; });
        // On failure all returned lines are printed, showing what the check said instead.
        EXPECT_TRUE(named) << ::testing::PrintToString(problems);
    }
    // An empty table yields exactly this single line and nothing else.
    EXPECT_EQ(CheckFamilyTable({}), Lines{"the table has no rows"});
}

// A DD usage seen on another family's device says nothing of this one, and
// the chip class chooses a row only where the family's rows differ by it.
TEST(FamilyTable, TheDeviceFindsItsRow) {
    // A kind is given as its family plus whether the DD usage was seen; row is the name TraitsOf
    // must return.
    struct Case {
        DeviceKind kind;
        ChipClass chipClass;
        const char* row;
    } cases[] = {
        {{Family::Default, false}, 2, "default"},
        {{Family::Default, true}, 0, "default, DD variant"},
        {{Family::FF85, true}, 3, "FF85, DD variant"},
        {{Family::FF89, false}, 0, "FF89, chip class 0"},
        {{Family::FF89, false}, 1, "FF89, other chip classes"},
        {{Family::FF89, true}, 0, "FF89, chip class 0"},
        {{Family::FF52, true}, 0, "FF52"},
    };
    // For example, FF52 with the DD usage seen still gets its plain row, and FF89 at chip class 1
    // gets "other chip classes". EXPECT_STREQ compares the text, not the pointers.
    for (const Case& c : cases) EXPECT_STREQ(TraitsOf(c.kind, c.chipClass).name, c.row);
    EXPECT_TRUE(ChipClassMatters(Family::FF89));
    EXPECT_FALSE(ChipClassMatters(Family::Default));
}

}  // namespace
}  // namespace nuv
