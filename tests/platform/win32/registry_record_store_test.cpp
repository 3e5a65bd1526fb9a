// The version record written into the registry of the host (under Wine: the
// test's own prefix) and read back with the registry's own reader.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/registry_record_store.h"

namespace nuv {
namespace {

// All tests work under this path in HKEY_LOCAL_MACHINE. DeleteKey clears SOFTWARE\NUV before and
// after each test so earlier runs leave nothing behind.
const char* const kKey = "SOFTWARE\\NUV\\DRAV";
constexpr REGSAM kView64 = KEY_WOW64_64KEY;
constexpr REGSAM kView32 = KEY_WOW64_32KEY;

// The value and its type as the registry holds them; empty type: none.
struct StoredValue {
    DWORD type = REG_NONE;
    std::string text;
};

// Reads with the registry's own API rather than the store, so the check does not depend on the
// code under test. If the key will not open or the value cannot be read, it returns REG_NONE with
// empty text. The returned size counts the terminating zero, which size - 1 drops. The buffer
// holds 255 characters, so the 300-character case is read through the store instead.
StoredValue ReadBack(const char* keyPath, const char* name, REGSAM view = kView64) {
    StoredValue stored;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return stored;
    char buffer[256] = {};
    DWORD size = sizeof buffer;
    if (::RegGetValueA(key, nullptr, name, RRF_RT_ANY | RRF_NOEXPAND, &stored.type, buffer, &size) == ERROR_SUCCESS)
        stored.text.assign(buffer, size > 0 ? size - 1 : 0);
    ::RegCloseKey(key);
    return stored;
}

// Writes REG_SZ into a single view, bypassing the store, so the two views can be made to differ;
// the size includes the terminating zero. A failed ASSERT only leaves this helper.
void WriteIn(REGSAM view, const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
    ::RegCloseKey(key);
}

// Deletes the value from one view only, leaving the other view's copy for the store to find.
void RemoveIn(REGSAM view, const char* name) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE | view, &key), ERROR_SUCCESS);
    ::RegDeleteValueA(key, name);
    ::RegCloseKey(key);
}

// "SOFTWARE\NUV" in both views.
void DeleteKey() {
    // A view whose SOFTWARE key cannot be opened is skipped, and the rest of that view's NUV tree
    // is deleted as a whole.
    for (const REGSAM view : {kView64, kView32}) {
        HKEY software = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS | view, &software) != ERROR_SUCCESS)
            continue;
        ::RegDeleteTreeA(software, "NUV");
        ::RegCloseKey(software);
    }
}

// The key was just deleted, so the first write must create it. An empty version and a byte above
// 0x7F must come back unchanged as REG_SZ, and success must leave reason as it was.
TEST(RegistryRecordStoreTest, WritesStringValueCreatingTheKey) {
    DeleteKey();
    RegistryRecordStore store;
    for (const std::string version : {"SH-2.15", "", "8bit \xE9 text"}) {
        std::string reason = "untouched";
        ASSERT_TRUE(store.WriteString(kKey, "FWVer", version, reason)) << reason;
        EXPECT_EQ(reason, "untouched");
        const StoredValue stored = ReadBack(kKey, "FWVer");
        EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(stored.text, version);
    }
    DeleteKey();
}

// Absent is reported both when the key is missing and when only the value is; either way value
// keeps its old text. Removing a value that does not exist still succeeds. Empty and 300-character
// values round-trip, and removing FWVerPending leaves FWVer.
TEST(RegistryRecordStoreTest, ReadsAndRemovesAValueWithoutTouchingItsNeighbours) {
    DeleteKey();
    RegistryRecordStore store;
    std::string value = "untouched";
    std::string reason;
    EXPECT_EQ(store.ReadString(kKey, "FWVerPending", value, reason), RecordRead::Absent) << "no key yet";
    EXPECT_TRUE(store.RemoveValue(kKey, "FWVerPending", reason)) << reason;
    ASSERT_TRUE(store.WriteString(kKey, "FWVer", "1.07", reason)) << reason;
    EXPECT_EQ(store.ReadString(kKey, "FWVerPending", value, reason), RecordRead::Absent) << "the key, not the value";
    EXPECT_EQ(value, "untouched");

    for (const std::string& written : {std::string(), std::string(300, 'v')}) {
        ASSERT_TRUE(store.WriteString(kKey, "FWVerPending", written, reason)) << reason;
        EXPECT_EQ(store.ReadString(kKey, "FWVerPending", value, reason), RecordRead::Found) << reason;
        EXPECT_EQ(value, written);
    }
    EXPECT_TRUE(store.RemoveValue(kKey, "FWVerPending", reason)) << reason;
    EXPECT_EQ(store.ReadString(kKey, "FWVerPending", value, reason), RecordRead::Absent);
    EXPECT_EQ(ReadBack(kKey, "FWVer").text, "1.07");
    DeleteKey();
}

// Detection rules written for either view find the record: each value is
// written to and removed from both, and the two views are distinct places.
TEST(RegistryRecordStoreTest, BothViewsHoldTheRecordAndReadingPrefersThe64BitOne) {
    DeleteKey();
    RegistryRecordStore store;
    std::string reason;
    for (const char* name : {"FWVer", "FWVerPending", "FWVerPendingBoard"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(store.WriteString(kKey, name, "SH-2.15", reason)) << reason;
        for (const REGSAM view : {kView64, kView32}) {
            const StoredValue stored = ReadBack(kKey, name, view);
            EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(stored.text, "SH-2.15");
        }
    }
    // The 32-bit view is its own key (WOW6432Node), not the 64-bit one seen twice.
    EXPECT_EQ(ReadBack("SOFTWARE\\WOW6432Node\\NUV\\DRAV", "FWVer", kView64).text, "SH-2.15");

    // Different text in each view shows which one ReadString prefers (64-bit), then that a copy
    // left only in the 32-bit view is still Found.
    WriteIn(kView64, "FWVerPending", "64");
    WriteIn(kView32, "FWVerPending", "32");
    std::string value;
    EXPECT_EQ(store.ReadString(kKey, "FWVerPending", value, reason), RecordRead::Found);
    EXPECT_EQ(value, "64");
    RemoveIn(kView64, "FWVerPending");
    EXPECT_EQ(store.ReadString(kKey, "FWVerPending", value, reason), RecordRead::Found) << "a record left in one view counts";
    EXPECT_EQ(value, "32");

    // One RemoveValue clears both views; ReadBack giving REG_NONE in each confirms it.
    EXPECT_TRUE(store.RemoveValue(kKey, "FWVerPending", reason)) << reason;
    EXPECT_EQ(store.ReadString(kKey, "FWVerPending", value, reason), RecordRead::Absent);
    for (const REGSAM view : {kView64, kView32}) {
        EXPECT_EQ(ReadBack(kKey, "FWVerPending", view).type, static_cast<DWORD>(REG_NONE));
        EXPECT_EQ(ReadBack(kKey, "FWVer", view).text, "SH-2.15") << "its neighbour stays";
    }
    DeleteKey();
}

TEST(RegistryRecordStoreTest, FailureNamesTheSystemReason) {
    // A key name longer than the registry allows for one component.
    const std::string tooLong = "SOFTWARE\\NUV\\" + std::string(300, 'k');
    RegistryRecordStore store;
    std::string reason;
    EXPECT_FALSE(store.WriteString(tooLong, "FWVer", "x", reason));
    EXPECT_NE(reason.find("(error "), std::string::npos) << reason;
    // Requires more than the bare "(error N)" form, so the reason must carry the system's message
    // text.
    EXPECT_GT(reason.size(), std::string("(error 87)").size()) << "no system text: " << reason;
    DeleteKey();
}

}  // namespace
}  // namespace nuv
