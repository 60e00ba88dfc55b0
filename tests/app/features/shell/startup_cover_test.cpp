// The start-up cover on its own: its ground in both themes, its built-in
// picture, and the full-screen pictures let go once it is hidden.
#include "app/features/shell/startup_cover.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "app/features/shell/shell_windows_fixture.h"
#include "app/qstring_printer.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::waitUntil;

TEST(StartupCoverTest, APictureThatCannotBeDecodedLeavesTheWholeCoverInTheThemesBackground) {
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    ThemeController theme;
    theme.setMode(mode);
    StartupCover cover(theme);
    cover.resize(640, 400);
    cover.setSplashPicture("not a picture");
    cover.show();
    QTest::qWait(50);  // the built-in picture, read meanwhile, is not drawn
    const QImage shown = cover.grab().toImage();
    const QColor background = theme.theme().palette.background;
    for (const QPoint at : {QPoint(2, 2), QPoint(320, 200), QPoint(637, 2), QPoint(320, 300)}) {
      EXPECT_EQ(shown.pixelColor(at).name(), background.name())
          << (mode == ThemeMode::dark ? "dark" : "light") << " at " << at.x() << "," << at.y();
    }
  }
}

TEST(StartupCoverTest, TheBuiltInPictureIsAnApplicationResourceDrawnUntilTheCoverIsHidden) {
  const QImage picture(QStringLiteral(":/assets/images/pc_build_splash.png"));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(1920, 1080));
  ThemeController theme;
  StartupCover cover(theme);
  cover.resize(480, 270);  // the picture's proportions: scaled by a quarter, nothing cut
  cover.show();
  const QImage expected = picture.scaled(cover.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
  const QPoint middle(240, 130);  // the brand mark in the picture's middle
  ASSERT_TRUE(waitUntil([&] {
    const QColor shown = cover.grab().toImage().pixelColor(middle);
    const QColor wanted = expected.pixelColor(middle);
    return std::abs(shown.red() - wanted.red()) < 8 && std::abs(shown.blue() - wanted.blue()) < 8;
  }, testing::kWaitLimitMs));
  cover.hide();
  cover.show();
  QTest::qWait(50);
  // Read again on showing once more; meanwhile only the ground.
  EXPECT_TRUE(waitUntil([&] {
    return cover.grab().toImage().pixelColor(middle) != theme.theme().palette.background;
  }, testing::kWaitLimitMs));
}

}  // namespace
}  // namespace vorn
