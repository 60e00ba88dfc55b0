// The player window's page follows the window's theme: built in one theme
// (or before the stored mode arrived) and switched by the main window, no
// widget of the page, its title bar or screen keeps a colour only the old
// theme uses, and nothing of the page is built again. Its text follows the
// font settings the same way: the ones stored when it opened, and a change of
// its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <map>
#include <utility>

#include "app/app_context.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/player_window/opened_player_window.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/player_window/player_window_screen.h"
#include "app/features/player/video_player_widget.h"
#include "app/theme_colour_walk.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/windows/player_window_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "platform/engine/engine.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::waitUntil;

class PlayerWindowThemeSwitchTest : public testing::CatalogueShellFixture {
 protected:
  static PlayerWindowApp* playerRoot() { return testing::openedPlayerWindowRoot(); }

  // The id of the player window the main window opened.
  static int playerWindowId() {
    for (const platform::WindowInfo& info : registry().windows()) {
      if (PlayerWindowService::isPlayerWindow(info.launchText)) return info.id;
    }
    return -1;
  }

  // The page with its detail, sources, episodes, discussion and
  // recommendations; the introduction, the whole episode list and the
  // discussion tab were opened once.
  static void fillPage(PlayerWindowApp* root, const std::string& name) {
    for (const char* shown : {"detailInfoBlock", "sourceButton1", "episodeTile0", "commentItem_0",
                              "popularCommentRow_0", "relatedCard_0", "detailPoster"}) {
      EXPECT_TRUE(waitUntil([&] { return child(root, shown); }, testing::kWaitLimitMs)) << name << ": " << shown;
    }
    click(root, "detailIntroLink");
    EXPECT_TRUE(waitUntil([&] { return child(root, "detailIntroTitle"); }, testing::kWaitLimitMs)) << name;
    click(root, "episodePreviewShowAll");
    EXPECT_TRUE(waitUntil([&] { return child(root, "allEpisodesPanel"); }, testing::kWaitLimitMs)) << name;
    click(root, "detailTabDiscussion");
    QTest::qWait(50);
  }

  static QWidget* child(QWidget* root, const char* name) {
    return root->findChild<QWidget*>(QString::fromLatin1(name));
  }
  static void click(QWidget* root, const char* name) {
    auto* button = root->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }

  // The comment box is drawn in the theme's field colour, not the light
  // default of a text area.
  static void expectThemedCommentBox(PlayerWindowApp* root, const std::string& name) {
    QWidget* box = child(root, "commentInput");
    ASSERT_NE(box, nullptr) << name;
    const QImage shown = box->grab().toImage();
    EXPECT_EQ(shown.pixelColor(3, shown.height() / 2), root->theme().theme().colors.surfaceVariant)
        << name << ": " << shown.pixelColor(3, shown.height() / 2).name().toStdString();
  }

  // The widgets of the player window that name a colour `from` has and `to` has not.
  static QStringList staleWidgets(PlayerWindowApp* root, ThemeMode from, ThemeMode to) {
    const Typography& typography = root->theme().typography();
    return testing::widgetsNamingColours(
        root->window(),
        testing::coloursOnlyIn(AppTheme::themeFor(from, typography), AppTheme::themeFor(to, typography)));
  }
};

TEST_F(PlayerWindowThemeSwitchTest, ThePageLeavesTheOldThemesColoursBehind) {
  struct Case {
    ThemeMode stored, switchedTo;
  };
  for (const Case test : {Case{ThemeMode::dark, ThemeMode::light}, Case{ThemeMode::light, ThemeMode::dark}}) {
    const ThemeMode other = test.stored == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark;
    const std::string name =
        (themeModeText(test.stored) + QStringLiteral(" → ") + themeModeText(test.switchedTo)).toStdString();
    const int main = openMainWindow();
    ZelkDesktopApp* mainRoot = rootOf(main);
    expectValue(mainRoot->setThemeMode(test.stored));
    // The poster stays in the player area: no media player is made.
    expectValue(contextOf(main)->preferences().set("desktop_auto_play", false));
    expectValue(contextOf(main)->playerWindows().open(
        Json{{"vod_id", 1014}, {"vod_name", "青瓷之约"}}));
    PlayerWindowApp* root = playerRoot();
    ASSERT_NE(root, nullptr) << name;
    ASSERT_TRUE(waitUntil([&] { return root->theme().mode() == test.stored; })) << name;

    fillPage(root, name);

    // The page may have been built before the stored mode arrived.
    QStringList found = staleWidgets(root, other, test.stored);
    EXPECT_TRUE(found.isEmpty()) << name << ", as stored, " << found.size() << " widgets:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
    expectThemedCommentBox(root, name + ", as stored");

    const QPointer<QWidget> page = root->screen()->page();
    const QPointer<QWidget> comment = child(root, "commentItem_0");
    const auto* detail = qobject_cast<DetailScreen*>(page.data());
    ASSERT_NE(detail, nullptr) << name;
    const std::int64_t episode = detail->state().currentEpisodeIndex;
    // Switched in the main window, which tells the player window.
    expectValue(mainRoot->setThemeMode(test.switchedTo));
    ASSERT_TRUE(waitUntil([&] { return root->theme().mode() == test.switchedTo; })) << name;
    QTest::qWait(50);
    found = staleWidgets(root, test.stored, test.switchedTo);
    EXPECT_TRUE(found.isEmpty()) << name << ", switched, " << found.size() << " widgets:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
    expectThemedCommentBox(root, name + ", switched");
    EXPECT_EQ(root->screen()->page(), page.data()) << name;
    EXPECT_FALSE(comment.isNull()) << name << ": the comments were built again";
    EXPECT_EQ(detail->state().currentEpisodeIndex, episode) << name;

    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The player window loads the font settings as it starts; its page may be
// built before they arrive. Then its own settings change.
TEST_F(PlayerWindowThemeSwitchTest, ThePageFollowsTheFontSettings) {
  const int main = openMainWindow();
  AppContext* mainContext = contextOf(main);
  expectValue(mainContext->preferences().set("desktop_auto_play", false));
  const DesktopFontFamily stored = DesktopFontFamily::dongFang;
  const DesktopFontFamily changed = DesktopFontFamily::fangYuan;
  ASSERT_TRUE(AppTheme::fontFamilyOf(stored) && AppTheme::fontFamilyOf(changed));
  expectValue(mainContext->fontScale().saveSettings(DesktopFontScale::large, stored,
                                                    DesktopFontWeight::regular));
  expectValue(mainContext->playerWindows().open(Json{{"vod_id", 1014}, {"vod_name", "青瓷之约"}}));
  PlayerWindowApp* root = playerRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(waitUntil([&] { return root->theme().typography().family == stored; }));
  fillPage(root, "stored");
  QStringList found =
      testing::fontsLeftBehind(testing::widgetsWithOwnFont(root->window()), *AppTheme::fontFamilyOf(stored), 1.0);
  EXPECT_TRUE(found.isEmpty()) << "as stored, " << found.size() << " widgets:\n"
                               << found.join(QLatin1Char('\n')).toStdString();

  const std::vector<testing::OwnFontRecord> before = testing::widgetsWithOwnFont(root->window());
  EXPECT_GT(before.size(), 20u) << "the page's own fonts were walked";
  const QPointer<QWidget> page = root->screen()->page();
  const QPointer<QWidget> comment = child(root, "commentItem_0");
  AppContext* playerContext = contextOf(playerWindowId());
  ASSERT_NE(playerContext, nullptr);
  expectValue(playerContext->fontScale().saveSettings(DesktopFontScale::extraLarge, changed,
                                                      DesktopFontWeight::bold));
  ASSERT_TRUE(waitUntil([&] { return root->theme().typography().family == changed; }));
  QTest::qWait(50);
  const double scale = infoOf(DesktopFontScale::extraLarge).factor / infoOf(DesktopFontScale::large).factor;
  found = testing::fontsLeftBehind(before, *AppTheme::fontFamilyOf(changed), scale);
  EXPECT_TRUE(found.isEmpty()) << "changed, " << found.size() << " widgets:\n"
                               << found.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(root->screen()->page(), page.data());
  EXPECT_FALSE(comment.isNull()) << "the comments were built again";

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A change made in the main window reaches the player window that is open:
// every text of it, and the page of a title opened after the change, which
// looks as the page before it does then.
TEST_F(PlayerWindowThemeSwitchTest, AChangeInTheMainWindowReachesEveryTextOfTheOpenPlayerWindow) {
  const int main = openMainWindow();
  AppContext* mainContext = contextOf(main);
  expectValue(mainContext->preferences().set("desktop_auto_play", false));
  expectValue(mainContext->fontScale().saveSettings(DesktopFontScale::standard, DesktopFontFamily::dongFang,
                                                    DesktopFontWeight::regular));
  expectValue(mainContext->playerWindows().open(Json{{"vod_id", 1014}, {"vod_name", "青瓷之约"}}));
  PlayerWindowApp* root = playerRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(waitUntil([&] { return root->theme().typography().family == DesktopFontFamily::dongFang; }));
  fillPage(root, "before the change");
  const std::vector<testing::FontRecord> before = testing::widgetsWithFont(root->window());
  QStringList walked;
  for (const testing::FontRecord& record : before) walked << record.widget->objectName();
  for (const char* name : {"detailTitle", "detailSynopsis", "detailMetaChips", "detailIntroLink",
                           "sourceButton1", "episodeTile0", "relatedCard_0", "commentItem_0"}) {
    EXPECT_TRUE(walked.contains(QString::fromLatin1(name))) << name << " not walked";
  }

  const DesktopFontScale scale = DesktopFontScale::extraLarge;
  const DesktopFontFamily family = DesktopFontFamily::fangYuan;
  const DesktopFontWeight weight = DesktopFontWeight::bold;
  expectValue(mainContext->fontScale().saveSettings(scale, family, weight));
  QStringList found = testing::fontsOffTheSettingsOnceSettled(before, scale, family, weight);
  EXPECT_TRUE(found.isEmpty()) << found.size() << " of " << before.size() << " widgets:\n"
                               << found.join(QLatin1Char('\n')).toStdString();

  // The fonts of the page's named texts now, to compare the next title's with.
  std::map<QString, std::pair<int, int>> changed;
  for (const testing::FontRecord& record : before) {
    const QString name = record.widget ? record.widget->objectName() : QString();
    if (name.startsWith(QLatin1String("detail"))) {
      changed[name] = {record.widget->font().pixelSize(), record.widget->font().weight()};
    }
  }
  const QPointer<QWidget> firstPage = root->screen()->page();
  expectValue(mainContext->playerWindows().open(Json{{"vod_id", 1002}, {"vod_name", "第七盏灯塔"}}));
  ASSERT_TRUE(waitUntil([&] { return firstPage.isNull() && child(root, "detailInfoBlock"); }, testing::kWaitLimitMs));
  ASSERT_TRUE(changed.count(QStringLiteral("detailTitle")));
  found.clear();
  std::size_t compared = 0;
  for (const testing::FontRecord& record : testing::widgetsWithFont(root->window())) {
    const auto was = changed.find(record.widget->objectName());
    if (was == changed.end()) continue;
    ++compared;
    const QFont font = record.widget->font();
    if (font.families().value(0) != *AppTheme::fontFamilyOf(family) ||
        std::pair<int, int>(font.pixelSize(), font.weight()) != was->second) {
      found << QStringLiteral("%1: %2 %3px weight %4").arg(record.description, font.families().value(0))
                   .arg(font.pixelSize()).arg(font.weight());
    }
  }
  EXPECT_GT(compared, 10u);
  EXPECT_TRUE(found.isEmpty()) << "the next title, " << found.size() << " widgets:\n"
                               << found.join(QLatin1Char('\n')).toStdString();

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every control of the window takes the font settings, family, size and weight, not only
// the texts that set a font of their own: tabs, buttons, check boxes, fields, the
// danmaku dialog laid on the window and the player's shortcut dialog, a window of its own.
TEST_F(PlayerWindowThemeSwitchTest, EveryControlAndDialogTakesTheFontSettings) {
  const int main = openMainWindow();
  AppContext* mainContext = contextOf(main);
  expectValue(mainContext->preferences().set("desktop_auto_play", true));
  expectValue(mainContext->playerWindows().open(Json{{"vod_id", 1014}, {"vod_name", "青瓷之约"}}));
  PlayerWindowApp* root = playerRoot();
  ASSERT_NE(root, nullptr);
  for (const char* shown : {"detailInfoBlock", "episodeTile0", "relatedCard_0",
                            "danmakuSettingsButton"}) {
    ASSERT_TRUE(waitUntil([&] { return child(root, shown); }, testing::kWaitLimitMs)) << shown;
  }
  click(root, "detailTabDiscussion");
  click(root, "danmakuSettingsButton");
  ASSERT_TRUE(waitUntil([&] { return child(root->window(), "danmakuSettingsOverlay"); }));
  auto* player = root->findChild<VideoPlayerWidget*>();
  ASSERT_NE(player, nullptr);
  player->showShortcutSettings();
  ASSERT_TRUE(waitUntil([&] { return child(root->window(), "shortcutSettingsDialog"); }));
  QTest::qWait(50);

  const std::vector<testing::FontRecord> before = testing::widgetsWithFont(root->window());
  QStringList walked;
  for (const testing::FontRecord& record : before) walked << record.widget->objectName();
  for (const char* name : {"detailRecommendTab", "detailTabDiscussion", "danmakuSettingsConfirm",
                           "shortcutRestoreDefaults", "shortcutSettingsTitle"}) {
    EXPECT_TRUE(walked.contains(QString::fromLatin1(name))) << name << " not walked";
  }
  const DesktopFontFamily family = DesktopFontFamily::fangYuan;
  expectValue(contextOf(playerWindowId())
                  ->fontScale()
                  .saveSettings(DesktopFontScale::extraLarge, family, DesktopFontWeight::bold));
  ASSERT_TRUE(waitUntil([&] { return root->theme().typography().family == family; }));
  const QStringList found = testing::fontsOffTheSettingsOnceSettled(
      before, DesktopFontScale::extraLarge, family, DesktopFontWeight::bold);
  EXPECT_TRUE(found.isEmpty()) << found.size() << " of " << before.size() << " widgets:\n"
                               << found.join(QLatin1Char('\n')).toStdString();

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vorn
