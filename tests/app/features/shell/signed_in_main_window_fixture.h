#pragma once

#include <QFile>

#include "app/features/shell/catalogue_shell_fixture.h"

namespace vorn::testing {

// A main window that started in a chosen theme, signed in as the demo account.
class SignedInMainWindowFixture : public CatalogueShellFixture {
 protected:
  // `mode`: the stored theme mode the window starts with ("dark", "light").
  void startSignedInIn(const char* mode) {
    QFile file(supportDir.filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(R"({"desktop_theme_mode":")") + mode + R"("})");
    file.close();
    main = openMainWindow();
    screen = qobject_cast<MainScreen*>(rootOf(main)->homePage());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
    ASSERT_NO_FATAL_FAILURE(signInAsDemo(main, screen));
  }

  int main = 0;
  MainScreen* screen = nullptr;
};

}  // namespace vorn::testing
