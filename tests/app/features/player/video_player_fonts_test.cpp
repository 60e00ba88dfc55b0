// The player component's own texts (skip buttons, messages, the full-screen
// title) follow the window's font settings when it is given the window's theme.
// The danmaku text is drawn in the window's family, weight and text scale at the
// danmaku size (VideoPlayerDanmakuTest).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/theme_colour_walk.h"
#include "app/theme/app_theme.h"
#include "app/theme/bundled_fonts.h"
#include "app/theme/theme_controller.h"
#include "app/features/player/player_test_support.h"

namespace vorn {
namespace {

class VideoPlayerFontsTest : public ::testing::Test, public testing::PlayerEnvironmentFixture {
 protected:
  VideoPlayerFontsTest() {
    window.resize(800, 450);
    new QVBoxLayout(&window);
  }
  ~VideoPlayerFontsTest() override {
    delete widget;
    settle();
  }

  void create() {
    VideoPlayerParameters parameters;
    parameters.url = QStringLiteral("https://site.test/play/a");
    parameters.sourceCode = QStringLiteral("src1");
    parameters.autoPlay = true;
    parameters.title = QStringLiteral("青瓷之约 第1集");
    widget = new VideoPlayerWidget(std::move(parameters), environment);
    window.layout()->addWidget(widget);
    window.show();
    settle();
  }
  static void settle() { testing::ManualPlayerClock::settle(); }
  QLabel* label(const char* name) const { return window.findChild<QLabel*>(QString::fromLatin1(name)); }
  QPushButton* button(const char* name) const {
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
  }

  ThemeController theme;
  QWidget window;
  VideoPlayerWidget* widget = nullptr;
};

TEST_F(VideoPlayerFontsTest, TheOverlayTextsFollowAChangeOfTheFontSettings) {
  environment.theme = &theme;
  create();
  const std::vector<testing::OwnFontRecord> before = testing::widgetsWithOwnFont(&window);
  QStringList walked;
  for (const testing::OwnFontRecord& record : before) walked << record.widget->objectName();
  for (const char* name : {"playerSkipOpening", "playerSkipEnding", "playerOperationMessage",
                           "playerSnackBar", "playerFullscreenTitle", "playerErrorMessage"}) {
    EXPECT_TRUE(walked.contains(QString::fromLatin1(name))) << name << " has no font of its own";
  }
  // At the default settings the sizes are the fixed ones.
  EXPECT_EQ(label("playerOperationMessage")->font().pixelSize(), 13);
  EXPECT_EQ(label("playerFullscreenTitle")->font().pixelSize(), 16);
  EXPECT_NEAR(label("playerFullscreenTitle")->font().letterSpacing(), 0.2, 0.02);
  const int skipWidth = button("playerSkipOpening")->sizeHint().width();

  theme.setTypography(Typography{DesktopFontFamily::fangYuan, DesktopFontWeight::bold, 1.2});
  // The family's faces are registered off the GUI thread: until they are, the
  // theme draws the default family, and then every text follows once more.
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return BundledFonts::instance().isReady(DesktopFontFamily::fangYuan); }, 30000));
  settle();
  const QStringList found =
      testing::fontsLeftBehind(before, *AppTheme::fontFamilyOf(DesktopFontFamily::fangYuan), 1.2);
  EXPECT_TRUE(found.isEmpty()) << found.size() << " widgets:\n"
                               << found.join(QLatin1Char('\n')).toStdString();
  const QFont title = label("playerFullscreenTitle")->font();
  EXPECT_EQ(title.weight(), AppTheme::fontWeightFor(700, DesktopFontWeight::bold));
  EXPECT_NEAR(title.letterSpacing(), 0.2, 0.02) << "the title keeps its spacing";
  EXPECT_GT(button("playerSkipOpening")->sizeHint().width(), skipWidth);
}

TEST_F(VideoPlayerFontsTest, WithoutAThemeTheTextsKeepTheirFixedSizes) {
  create();
  EXPECT_TRUE(label("playerOperationMessage")->styleSheet().contains(QStringLiteral("font-size: 13px")));
  EXPECT_EQ(label("playerFullscreenTitle")->font().pixelSize(), 16);
  EXPECT_EQ(button("playerSkipOpening")->font().pixelSize(), 13);
}

}  // namespace
}  // namespace vorn
