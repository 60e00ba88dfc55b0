// Test main: a QApplication for the whole run, so tests can use the event loop,
// widgets and the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <cstdio>
#include <clocale>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// QtWebEngine's bundled browser engine frees some objects through a base
// pointer of another size, which AddressSanitizer's sized-delete check stops
// the test program on as soon as a page is shown. That check is off for the
// test programs; every other AddressSanitizer check stays on. ASAN_OPTIONS
// from the environment still override these defaults.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace {

// A window's theme makes its font the application's: each test starts from the
// application's own font again.
class ApplicationFontReset : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { font_ = QApplication::font(); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    if (QApplication::font() != font_) QApplication::setFont(font_);
  }

 private:
  QFont font_;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // As the host's application object does (useMediaEngineNumberLocale): players need it.
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationFontReset);
  const int result = RUN_ALL_TESTS();
  // Every test has ended and cleaned up after itself. A request a test left held keeps Qt's
  // network thread alive, and it may still deliver an event while the application object is
  // being destroyed (a crash after the run had passed); so the program ends here, without
  // tearing the application down.
  std::fflush(nullptr);
  std::_Exit(result);
}
