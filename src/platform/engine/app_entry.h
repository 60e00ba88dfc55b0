#pragma once

namespace vorn::platform {
class Engine;
}

// The application library's entry routine: run once for every window's engine.
// `argv` holds the host's command-line arguments after the program name as
// UTF-8 texts (empty for windows created later); the routine does not keep them.
#define VORN_APP_ENTRY_SYMBOL "vorn_app_main"
extern "C" {
typedef void (*VornAppEntry)(vorn::platform::Engine* engine, int argc, const char* const* argv);
}
