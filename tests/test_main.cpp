// Test main: a QApplication for the whole run, so tests can use the event loop,
// widgets and the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#if defined(__SANITIZE_ADDRESS__)
// QtWebEngine's bundled browser engine frees some objects through a base
// pointer of another size, which AddressSanitizer's sized-delete check stops
// the test program on as soon as a page is shown. That check is off for the
// test programs; every other AddressSanitizer check stays on. ASAN_OPTIONS
// from the environment still override these defaults.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
