// The application's entry routine: run once for every window's engine.
#include "app/startup.h"
#include "platform/engine/app_entry.h"
#include "platform/engine/engine.h"

extern "C" Q_DECL_EXPORT void vorn_app_main(vorn::platform::Engine* engine, int argc,
                                            const char* const* argv) {
  // The command line carries no options; the arguments are not read.
  (void)argc;
  (void)argv;
  vorn::startApplication(engine);
}
