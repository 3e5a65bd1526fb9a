// A run on a host without the program's window: the console view shows the
// operator messages, the progress and the exit code on standard error, as
// long as "/S" does not hide the window.
#pragma once

#include <cstdint>

#include "platform/native_host.h"

namespace nuv {

struct Host;

// Runs the program with the console view on a fresh program context.
uint32_t RunWithConsoleView(Host& host);

// The program on the native host: with the console view where standard
// error is a terminal, else as it is.
uint32_t RunOnNativeHost(NativeHost& native);
// The same on a host made from the native one (other device services).
uint32_t RunOnNativeHost(NativeHost& native, Host& host);

}  // namespace nuv
