// The built program's command-line conventions: --version prints the version
// that the Windows version resource carries, --help the switches and codes;
// both end with 0 and leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_run.h"
#include "entry/program_version.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace nuv::testing {
namespace {

#ifdef _WIN32
// "2.7.5" from the executable's fixed version information.
std::string ResourceVersion(const std::string& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
    if (size == 0) return "";
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(file.c_str(), 0, size, data.data())) return "";
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info) return "";
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." + std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS));
}
#endif

// The names in the run's folder, below it too, but for the files that catch
// the program's standard streams.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind("e2e-std", 0) != 0) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CommandLine, VersionAndHelpPrintEndWithZeroAndLeaveNothing) {
    E2eRun run;
    const std::vector<std::string> before = FilesIn(run.folder.path());
    const ProgramRun version = RunPlacedProgram(run.folder.path(), {"--version"}, run.stateHome());
    EXPECT_EQ(version.exitCode, 0u) << version.standardError;
    std::string printed = version.standardOutput;
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    EXPECT_EQ(printed, std::string("NUVDravFlasher ") + NUV_VERSION_TEXT);
#ifdef _WIN32
    EXPECT_EQ(ResourceVersion(BuiltProgramFile()), NUV_VERSION_TEXT);
#endif

    const ProgramRun help = RunPlacedProgram(run.folder.path(), {"/?"}, run.stateHome());
    EXPECT_EQ(help.exitCode, 0u) << help.standardError;
    EXPECT_NE(help.standardOutput.find("--simulate=FILE"), std::string::npos);
    EXPECT_NE(help.standardOutput.find("  43   another update is running"), std::string::npos);
    EXPECT_EQ(FilesIn(run.folder.path()), before) << "no log, record or lock file";
}

}  // namespace
}  // namespace nuv::testing
