// The program's version, kept once: the Windows version resource, --version,
// --help and the release archives all read it from here.
#pragma once

#define NUV_VERSION_MAJOR 2
#define NUV_VERSION_MINOR 7
#define NUV_VERSION_PATCH 5
#define NUV_VERSION_TEXT "2.7.5"
