// A stand-in application library: writes the arguments it gets, one per line
// after their count, to the file named by VORN_TEST_ARGUMENTS_FILE.
#include <cstdio>
#include <cstdlib>

#include "platform/engine/app_entry.h"

extern "C" __declspec(dllexport) void vorn_app_main(vorn::platform::Engine*, int argc,
                                                    const char* const* argv) {
  const char* path = std::getenv("VORN_TEST_ARGUMENTS_FILE");
  if (!path) return;
  FILE* file = std::fopen(path, "wb");
  if (!file) return;
  std::fprintf(file, "%d\n", argc);
  for (int index = 0; index < argc; ++index) std::fprintf(file, "%s\n", argv[index]);
  std::fprintf(file, "%s\n", argv[argc] == nullptr ? "end" : "no end");
  std::fclose(file);
}
