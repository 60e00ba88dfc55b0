#pragma once

// Classes of vorn_platform that other modules connect to by member pointer.
// On Windows a member function of another DLL has an address of its own in
// every module unless it is imported through the DLL's table: Qt compares
// signal addresses, so without the import a connection made in app.dll or in
// the host to a platform signal finds no signal and is silently not made.
// The library itself exports every symbol by the linker's automatic export,
// which an explicit export would turn off.
#if defined(_WIN32) && !defined(VORN_PLATFORM_BUILD)
#define VORN_PLATFORM_API __declspec(dllimport)
#else
#define VORN_PLATFORM_API
#endif
