/*
 * Runs a copy of the built executable inside a test folder and gathers what it left behind: exit
 * code, captured standard output and error, wall and CPU time. Start, or Fork followed by Wait on
 * other hosts, launches the copy with the folder as its working directory and sends its output to
 * files there. RunPlacedProgram then reads those files back once the process has ended. The
 * version record lives in the registry on Windows and in files under stateHome elsewhere, and the
 * same reading, clearing and planting calls cover both.
 */
#include "e2e/built_program.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace nuv::testing {

namespace {

namespace fs = std::filesystem;

// A run that has not ended after this long is stopped: the program hangs.
constexpr unsigned kRunLimitSeconds = 300;

// A file that could not be opened yields an empty string, so a run that never created its output
// files reads as having printed nothing.
std::string ReadWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The copy takes the built file's own name, so every folder holds the executable under the name
// the build gave it.
fs::path PlacedProgram(const std::string& folder) { return fs::path(folder) / fs::path(BuiltProgramFile()).filename(); }

const char* const kStdoutFile = "e2e-stdout.txt";
const char* const kStderrFile = "e2e-stderr.txt";

const char* const kRecordValues[] = {"FWVer", "FWVerPending", "FWVerPendingBoard"};

#ifdef _WIN32

const char* const kRecordKey = "SOFTWARE\\NUV\\DRAV";

// Each argument is wrapped in double quotes so that spaces inside it keep it a single argument on
// the command line.
std::string Quoted(const std::string& arg) { return "\"" + arg + "\""; }

HANDLE InheritableFile(const fs::path& file) {
    // The handle is created inheritable so the child can use it as its standard output or error
    // once CreateProcessA is told to inherit handles.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileA(file.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

ProgramRun Start(const std::string& folder, const std::vector<std::string>& args, const std::string&) {
    ProgramRun run;
    const std::string program = PlacedProgram(folder).string();
    std::string commandLine = Quoted(program);
    for (const std::string& arg : args) commandLine += " " + Quoted(arg);
    HANDLE out = InheritableFile(fs::path(folder) / kStdoutFile);
    HANDLE err = InheritableFile(fs::path(folder) / kStderrFile);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into the command-line buffer, so it gets the string's writable data
    // rather than a const copy.
    run.started = ::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                   nullptr, folder.c_str(), &startup, &process) != 0;
    // The error is saved straight away because the following CloseHandle calls could replace it.
    const DWORD startError = ::GetLastError();
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (!run.started) {
        run.standardError = "CreateProcess failed with " + std::to_string(startError);
        return run;
    }
    // When the limit passes the process is stopped with exit code 124, and the second wait makes
    // sure it has ended before its exit code is read.
    if (::WaitForSingleObject(process.hProcess, kRunLimitSeconds * 1000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 124);
        ::WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    FILETIME created{}, exited{}, kernel{}, user{};
    if (::GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user)) {
        // FILETIME counts 100 ns units, so dividing by 10000 gives milliseconds; for example,
        // 25,000,000 ticks of kernel and user time together make 2500 ms.
        const auto ticks = [](const FILETIME& t) {   // 100 ns
            return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
        };
        run.cpuMs = (ticks(kernel) + ticks(user)) / 10000.0;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    run.exitCode = code;
    return run;
}

#else

fs::path RecordFile(const std::string& stateHome, const std::string& valueName) {
    return fs::path(stateHome) / "NUVDravFlasher/registry/HKEY_LOCAL_MACHINE/SOFTWARE/NUV/DRAV" / valueName;
}

// The tag goes in before the last dot: "e2e-stdout.txt" with tag "b" becomes "e2e-stdout-b.txt",
// and an empty tag leaves the name as it is.
std::string OutputFile(const char* name, const std::string& tag) {
    std::string file = name;
    return tag.empty() ? file : file.insert(file.rfind('.'), "-" + tag);
}

// In the child: its folder, its output files, its record store, a time limit.
[[noreturn]] void BecomeProgram(const std::string& folder, const std::vector<std::string>& args,
                                const std::string& stateHome, const std::string& tag) {
    // The child changes folder first so that the relative output file names and the program's
    // working folder both resolve inside folder.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int out = ::open(OutputFile(kStdoutFile, tag).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(OutputFile(kStderrFile, tag).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child leaves with _exit so the parent's atexit handlers and copied stdio buffers are not
    // run twice; 126 marks a failure before exec and 127 a failed exec.
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    ::alarm(kRunLimitSeconds);
    const std::string program = PlacedProgram(folder).string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    // execv needs argv to end with a null pointer and takes non-const pointers even though it does
    // not change the strings.
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// A negative pid is the value fork returns on failure.
ProgramRun Wait(pid_t child) {
    ProgramRun run;
    if (child < 0) {
        run.standardError = "fork failed";
        return run;
    }
    int status = 0;
    rusage usage{};
    // wait4 is tried again for as long as it fails, for instance when a signal interrupts the
    // wait, until it reports the child.
    while (::wait4(child, &status, 0, &usage) < 0) {
    }
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    // Exit codes 126 and 127 are the ones BecomeProgram uses for its own failures, so a run ending
    // with either is counted as never started.
    run.started = !(WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127));
    run.exitCode = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                                     : 128u + static_cast<uint32_t>(WTERMSIG(status));
    return run;
}

pid_t Fork(const std::string& folder, const std::vector<std::string>& args, const std::string& stateHome,
           const std::string& tag) {
    const pid_t child = ::fork();
    // Only the child takes this branch, and BecomeProgram never returns, so every return below
    // happens in the parent with the child's pid or -1.
    if (child == 0) BecomeProgram(folder, args, stateHome, tag);
    return child;
}

ProgramRun Start(const std::string& folder, const std::vector<std::string>& args, const std::string& stateHome) {
    // The empty tag keeps the plain output file names that RunPlacedProgram reads.
    return Wait(Fork(folder, args, stateHome, ""));
}

#endif

}  // namespace

std::string BuiltProgramFile() {
    std::string file = NUV_BUILT_PROGRAM;
#ifdef _WIN32
    // The cross build names the Linux path; Wine shows the root as drive Z:.
    if (!file.empty() && file.front() == '/') {
        // For example, "/a/b.exe" turns into "Z:\a\b.exe".
        file = "Z:" + file;
        for (char& c : file)
            if (c == '/') c = '\\';
    }
#endif
    return file;
}

void PlaceBuiltProgram(const std::string& folder) {
    const fs::path placed = PlacedProgram(folder);
    std::error_code error;
    // If the link fails, for instance across file systems or because the file already exists, a
    // copy that overwrites any existing file takes its place.
    fs::create_hard_link(BuiltProgramFile(), placed, error);
    if (error) fs::copy_file(BuiltProgramFile(), placed, fs::copy_options::overwrite_existing);
}

ProgramRun RunPlacedProgram(const std::string& folder, const std::vector<std::string>& args,
                            const std::string& stateHome) {
    const auto start = std::chrono::steady_clock::now();
    ProgramRun run = Start(folder, args, stateHome);
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.standardOutput = ReadWhole(fs::path(folder) / kStdoutFile);
    // The text is appended so that a failure message set by Start stays in front of what the
    // program itself wrote.
    run.standardError += ReadWhole(fs::path(folder) / kStderrFile);
    return run;
}

#ifndef _WIN32

namespace {

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

StartedProgram StartPlacedProgram(const std::string& folder, const std::vector<std::string>& args,
                                  const std::string& stateHome, const std::string& tag) {
    // The fields go in the order of StartedProgram's declaration: pid, folder, tag, start time on
    // the steady clock.
    return {Fork(folder, args, stateHome, tag), folder, tag, NowMs()};
}

ProgramRun WaitForPlacedProgram(const StartedProgram& started) {
    ProgramRun run = Wait(started.pid);
    // The elapsed time uses the same steady clock as NowMs at start, so both include the time the
    // test spent while the program ran.
    run.wallMs = NowMs() - started.startMs;
    run.standardOutput = ReadWhole(fs::path(started.folder) / OutputFile(kStdoutFile, started.tag));
    run.standardError += ReadWhole(fs::path(started.folder) / OutputFile(kStderrFile, started.tag));
    return run;
}

#endif

#ifdef _WIN32

std::optional<std::string> ReadVersionRecordIn(REGSAM view, const std::string& valueName) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return std::nullopt;
    // A value that does not fit in 256 bytes makes RegGetValueA fail, and the view then reports no
    // record.
    char value[256] = {};
    DWORD size = sizeof(value);
    const LONG status = ::RegGetValueA(key, nullptr, valueName.c_str(), RRF_RT_REG_SZ, nullptr, value, &size);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return std::string(value);
}

// Both registry views must hold the same: a text naming both when they differ
// fails any comparison with what the run should have left.
std::optional<std::string> ReadVersionRecord(const std::string&, const std::string& valueName) {
    const std::optional<std::string> view64 = ReadVersionRecordIn(KEY_WOW64_64KEY, valueName);
    const std::optional<std::string> view32 = ReadVersionRecordIn(KEY_WOW64_32KEY, valueName);
    // This equality also holds when neither view has the value, and nullopt is then returned.
    if (view64 == view32) return view64;
    return "(the registry views differ: 64-bit " + view64.value_or("none") + ", 32-bit " + view32.value_or("none") +
           ")";
}

void ClearVersionRecord(const std::string&) {
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY key = nullptr;
        // A view whose key cannot be opened is skipped; deleting a value that does not exist is
        // ignored.
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, KEY_SET_VALUE | view, &key) != ERROR_SUCCESS) continue;
        for (const char* valueName : kRecordValues) ::RegDeleteValueA(key, valueName);
        ::RegCloseKey(key);
    }
}

void PlantVersionRecord(const std::string&, const std::string& valueName, const std::string& value) {
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY key = nullptr;
        if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRecordKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key,
                              nullptr) != ERROR_SUCCESS)
            continue;
        ::RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
        ::RegCloseKey(key);
    }
}

#else

void PlantVersionRecord(const std::string& stateHome, const std::string& valueName, const std::string& value) {
    const fs::path file = RecordFile(stateHome, valueName);
    // Missing folders in the record path are created first so that the stream can open the file.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << value;
}

std::optional<std::string> ReadVersionRecord(const std::string& stateHome, const std::string& valueName) {
    const fs::path file = RecordFile(stateHome, valueName);
    if (!fs::exists(file)) return std::nullopt;
    return ReadWhole(file);
}

void ClearVersionRecord(const std::string& stateHome) {
    std::error_code ignored;
    // The error code absorbs the removal of files that do not exist.
    for (const char* valueName : kRecordValues) fs::remove(RecordFile(stateHome, valueName), ignored);
}

#endif

}  // namespace nuv::testing
