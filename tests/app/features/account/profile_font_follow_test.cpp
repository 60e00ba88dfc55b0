// A change of the font settings reaches the texts of the profile and settings
// pages, the message centre and the login page of the main window at once: no
// widget there keeps its own font in the old family or size.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "app/theme/bundled_fonts.h"
#include "app/qstring_printer.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/account/login_screen.h"
#include "app/features/shell/main_screen.h"
#include "app/features/messages/notification_screen.h"
#include "app/features/account/profile_screen.h"
#include "app/theme_colour_walk.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "platform/async/fire_and_forget.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::OwnFontRecord;
using testing::waitUntil;

// Texts whose font is not the window's: the font dialog's preview draws the
// working values, which reach the window only when applied.
bool keepsItsOwnFont(const OwnFontRecord& record) {
  return record.widget && record.widget->objectName().startsWith(QStringLiteral("fontPreviewLine"));
}

class ProfileFontFollowTest : public testing::CatalogueShellFixture {
 protected:
  void openSignedIn() {
    main = openMainWindow();
    screen = qobject_cast<MainScreen*>(rootOf(main)->homePage());
    ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
    ASSERT_NO_FATAL_FAILURE(signInAsDemo(main, screen));
  }

  // Shows the page of the sidebar item and waits for `shown` on it.
  QWidget* showPage(int index, const char* page, const char* shown) {
    if (auto* item = screen->findChild<QAbstractButton*>(QStringLiteral("navItem%1").arg(index))) item->click();
    else screen->selectNavItem(index);
    QWidget* found = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      found = screen->findChild<QWidget*>(QString::fromLatin1(page));
      return found && found->findChild<QWidget*>(QString::fromLatin1(shown));
    }, testing::kWaitLimitMs)) << page << ": " << shown;
    return found;
  }

  void record(QWidget* part) {
    ASSERT_NE(part, nullptr);
    for (OwnFontRecord& found : testing::widgetsWithOwnFont(part)) {
      if (!keepsItsOwnFont(found)) recorded.push_back(std::move(found));
    }
  }

  void waitForFamily(const QString& family) {
    // A shipped family draws once its faces are registered on their worker.
    ASSERT_TRUE(waitUntil([&] {
      return rootOf(main)->theme().theme().fontFamily == family &&
             BundledFonts::instance().isReadyName(family);
    }, testing::kWaitLimitMs));
    QTest::qWait(20);
  }

  void expectNothingLeftBehind(const QString& family, double scale) {
    ASSERT_FALSE(recorded.empty());
    const QStringList behind = testing::fontsLeftBehind(recorded, family, scale);
    EXPECT_TRUE(behind.isEmpty()) << behind.size() << " widgets:\n"
                                  << behind.join(QLatin1Char('\n')).toStdString();
  }

  // Applies the font settings and waits until `label` draws with them.
  void applyFont(DesktopFontFamily family, DesktopFontWeight weight, const QLabel* label) {
    testing::expectValue(contextOf(main)->fontScale().saveSettings(DesktopFontScale::large, family, weight));
    if (const std::optional<QString> name = AppTheme::fontFamilyOf(family)) waitForFamily(*name);
    const int drawnWeight = rootOf(main)->theme().theme().fontWeightFor(400);
    ASSERT_TRUE(waitUntil([&] { return label->font().weight() >= drawnWeight; }, testing::kWaitLimitMs));
  }

  int main = 0;
  MainScreen* screen = nullptr;
  std::vector<OwnFontRecord> recorded;
};

TEST_F(ProfileFontFollowTest, PagesAndTheFontDialogFollowTheFontChosenInIt) {
  openSignedIn();
  const std::optional<QString> family = AppTheme::fontFamilyOf(DesktopFontFamily::pingFang);
  ASSERT_TRUE(family.has_value());
  ASSERT_TRUE(rootOf(main)->theme().theme().fontFamily != family) << "a family other than the current one";
  record(showPage(7, "profileScreen", "profileOverviewUserId"));
  record(showPage(MainScreen::kMessagesIndex, "notificationScreen", "notificationCard0"));
  QWidget* settings = showPage(8, "settingsScreen", "settingsItemFont");
  record(settings);

  settings->findChild<QAbstractButton*>(QStringLiteral("settingsItemFont"))->click();
  QWidget* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    dialog = screen->window()->findChild<QWidget*>(QStringLiteral("fontDialog"));
    return dialog && dialog->findChild<QWidget*>(QStringLiteral("fontApply"));
  }, testing::kWaitLimitMs));
  // Like the sign-in dialog it covers the whole window, sidebar and title bar included.
  QWidget* top = screen->window();
  EXPECT_TRUE(QRect(dialog->mapTo(top, QPoint()), dialog->size())
                  .contains(QRect(screen->mapTo(top, QPoint()), screen->size())));
  record(dialog);
  for (const char* option : {"fontFamily_ping_fang", "fontSize_120", "fontApply"}) {
    dialog->findChild<QAbstractButton*>(QString::fromLatin1(option))->click();
  }
  waitForFamily(*family);
  EXPECT_EQ(contextOf(main)->fontScale().value(), DesktopFontScale::extraLarge);
  expectNothingLeftBehind(*family, infoOf(DesktopFontScale::extraLarge).factor);
}

TEST_F(ProfileFontFollowTest, AnOpenLoginPageFollowsTheFontSettings) {
  openSignedIn();
  platform::fireAndForget(screen->openLoginPage(), QStringLiteral("login page"));
  QWidget* login = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    login = screen->window()->findChild<LoginScreen*>();
    return login != nullptr;
  }, testing::kWaitLimitMs));
  record(login);
  const std::optional<QString> family = AppTheme::fontFamilyOf(DesktopFontFamily::sfPro);
  ASSERT_TRUE(family.has_value());
  testing::expectValue(contextOf(main)->fontScale().saveSettings(
      DesktopFontScale::large, DesktopFontFamily::sfPro, DesktopFontWeight::bold));
  waitForFamily(*family);
  expectNothingLeftBehind(*family, infoOf(DesktopFontScale::large).factor);
}

// The ink of a label as the page paints it: how far each pixel lies from the
// colour of its top left corner, the page's background.
qint64 inkOfLabel(QLabel* label) {
  const QImage image = label->grab().toImage();
  const int background = qGray(image.pixel(0, 0));
  qint64 ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ink += std::abs(qGray(image.pixel(x, y)) - background);
  }
  return ink;
}

// 加粗 draws a settings tile's regular text (its subtitle) clearly heavier
// than 标准 with every family, also where the machine has a face of a shipped
// family's name whose own bold is barely heavier than its regular.
TEST_F(ProfileFontFollowTest, TheBoldWeightDrawsTheSettingsTextHeavierWithEveryFamily) {
  constexpr double kLeastBoldInkRatio = 1.3;
  openSignedIn();
  QWidget* settings = showPage(8, "settingsScreen", "settingsItemPlayback");
  ASSERT_NE(settings, nullptr);
  auto* subtitle = settings->findChild<QLabel*>(QStringLiteral("settingsItemPlaybackSubtitle"));
  ASSERT_NE(subtitle, nullptr);
  for (const DesktopFontFamily family :
       {DesktopFontFamily::system, DesktopFontFamily::pingFang, DesktopFontFamily::sfPro,
        DesktopFontFamily::dongFang, DesktopFontFamily::fangYuan}) {
    const std::string name = infoOf(family).storedId.toStdString();
    applyFont(family, DesktopFontWeight::regular, subtitle);
    const double regularSubtitle = static_cast<double>(inkOfLabel(subtitle));
    applyFont(family, DesktopFontWeight::bold, subtitle);
    EXPECT_GE(static_cast<double>(inkOfLabel(subtitle)), regularSubtitle * kLeastBoldInkRatio) << name;
  }
}

}  // namespace
}  // namespace vorn
