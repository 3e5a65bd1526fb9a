#include "platform/win32/win32_system_services.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

namespace nuv {

namespace {

// Straight to the process's standard handle: a program of the GUI subsystem
// has no console, yet a standard output redirected by its starter (a file, a
// pipe) is there and must get the text. Without one the text goes nowhere.
void Write(std::FILE* stream, DWORD standardHandle, const std::string& text) {
    std::fflush(stream);   // what the C runtime holds goes first
    HANDLE handle = ::GetStdHandle(standardHandle);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    const char* data = text.data();
    std::size_t left = text.size();
    DWORD written = 0;
    while (left > 0 && ::WriteFile(handle, data, static_cast<DWORD>(left), &written, nullptr) && written > 0) {
        data += written;
        left -= written;
    }
}

}  // namespace

void Win32SystemServices::SetExecutionState(uint32_t flags) {
    ::SetThreadExecutionState(static_cast<EXECUTION_STATE>(flags));
}

void Win32SystemServices::LaunchProgram(const std::string& program, const std::string& parameters) {
    ::ShellExecuteA(nullptr, "open", program.c_str(), parameters.c_str(), nullptr, SW_HIDE);
}

void Win32SystemServices::WriteStdout(const std::string& text) { Write(stdout, STD_OUTPUT_HANDLE, text); }

void Win32SystemServices::WriteStderr(const std::string& text) { Write(stderr, STD_ERROR_HANDLE, text); }

}  // namespace nuv
