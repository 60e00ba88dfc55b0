// The settings face of the profile page over a real main window's context:
// tiles, close behaviour, playback settings, synchronisation, fonts, updates,
// about and the diagnostic export (the boss key: profile_boss_key_test.cpp).
#include <QDir>
#include <QSlider>
#include <QTemporaryDir>

#include "app/features/account/profile_settings_test_support.h"
#include "app/features/settings/font_settings_panel.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/typography_sweep.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

TEST_F(ProfileSettingsTest, TilesShowTheCurrentSettings) {
  ProfileScreen* page = makeSettings();
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("profileTitle"))->text(), QStringLiteral("设置"));
  EXPECT_EQ(subtitle(page, "settingsItemClose"), QStringLiteral("每次关闭时询问处理方式"));
  EXPECT_EQ(subtitle(page, "settingsItemFont"), QStringLiteral("默认字体 · 标准 · 标准（100%）"));
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("settingsItemUpdateSubtitle"))->text(),
            QStringLiteral("检查 澜屿视频 是否有新版本"));
  auto* grid = page->findChild<ResponsiveGrid*>(QStringLiteral("settingsGrid"));
  ASSERT_NE(grid, nullptr);
  grid->resize(719, grid->height());
  EXPECT_EQ(grid->columns(), 1);
  grid->resize(720, grid->height());
  EXPECT_EQ(grid->columns(), 2);
}

TEST_F(ProfileSettingsTest, CloseBehaviourIsStoredAndShown) {
  ProfileScreen* page = makeSettings();
  const struct {
    const char* choice;
    std::optional<std::string> stored;
    QString subtitle;
  } cases[] = {
      {"closeChoiceTray", "minimize_to_tray", QStringLiteral("关闭时最小化到系统托盘")},
      {"closeChoiceExit", "exit_application", QStringLiteral("关闭时直接退出程序")},
      {"closeChoiceExit", "exit_application", QStringLiteral("关闭时直接退出程序")},
      {"closeChoiceAsk", std::nullopt, QStringLiteral("每次关闭时询问处理方式")},
  };
  for (const auto& c : cases) {
    messages->clear();
    click(page, "settingsItemClose");
    ModalOverlay* form = dialog(page, "closeBehaviourDialog");
    ASSERT_NE(form, nullptr);
    click(form, c.choice);
    click(form, "closeBehaviourSave");
    ASSERT_TRUE(waitForMessage(QStringLiteral("退出方式已更新"))) << c.choice;
    const auto stored = store().getString("desktop_window_close_action");
    EXPECT_EQ(stored ? std::optional<std::string>(stored->toStdString()) : std::nullopt, c.stored)
        << c.choice;
    EXPECT_EQ(subtitle(page, "settingsItemClose"), c.subtitle);
  }
}

// At the largest text size in bold, in every family, each close choice shows
// its title and its whole subtitle, on more lines where one is too short.
TEST_F(ProfileSettingsTest, CloseBehaviourChoicesShowTheirWholeTextsAtTheLargestSize) {
  ProfileScreen* page = makeSettings();
  const std::pair<const char*, QString> choices[] = {
      {"closeChoiceAsk", QStringLiteral("每次点击关闭按钮时显示处理方式")},
      {"closeChoiceTray", QStringLiteral("关闭窗口但保留后台运行，可从托盘重新打开")},
      {"closeChoiceExit", QStringLiteral("保存当前播放进度并完全退出程序")},
  };
  for (const Typography& typography : largestBoldInEveryFamily()) {
    ASSERT_TRUE(useTypography(theme, typography));
    const std::string where = describeTypography(typography);
    click(page, "settingsItemClose");
    ModalOverlay* form = dialog(page, "closeBehaviourDialog");
    ASSERT_NE(form, nullptr) << where;
    QCoreApplication::processEvents();
    QWidget* card = form->card();
    expectNothingCut(card, where);
    for (const auto& [name, text] : choices) {
      auto* choice = form->findChild<QAbstractButton*>(QString::fromLatin1(name));
      ASSERT_NE(choice, nullptr) << name;
      QLabel* subtitle = nullptr;
      for (QLabel* label : choice->findChildren<QLabel*>()) {
        if (label->text() == text) subtitle = label;
      }
      ASSERT_NE(subtitle, nullptr) << where << ": " << name;
      EXPECT_TRUE(subtitle->isVisibleTo(card)) << where << ": " << name;
      EXPECT_TRUE(
          choice->rect().contains(QRect(subtitle->mapTo(choice, QPoint()), subtitle->size())))
          << where << ": " << name;
      EXPECT_TRUE(card->rect().contains(QRect(choice->mapTo(card, QPoint()), choice->size())))
          << where << ": " << name;
    }
    click(form, "closeBehaviourCancel");
    ASSERT_TRUE(form->isDismissed());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ProfileSettingsTest, PlaybackSettingsStartAtTheDefaultsAndSaveAllSeven) {
  ProfileScreen* page = makeSettings();
  click(page, "settingsItemPlayback");
  ModalOverlay* form = dialog(page, "playbackDialog");
  ASSERT_NE(form, nullptr);
  const std::pair<const char*, bool> defaults[] = {
      {"playbackAutoPlay", true},      {"playbackAutoSwitch", true}, {"playbackHardwareDecode", false},
      {"playbackSkipOpening", false}, {"playbackSkipEnding", false}};
  for (const auto& [name, on] : defaults) {
    EXPECT_EQ(form->findChild<QAbstractButton*>(QString::fromLatin1(name))->isChecked(), on) << name;
  }
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("playbackOpeningValue"))->text(), QStringLiteral("30秒"));
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("playbackEndingValue"))->text(), QStringLiteral("60秒"));
  click(form, "playbackCancel");
  QTest::qWait(50);
  EXPECT_FALSE(store().get("desktop_auto_play").has_value()) << "cancel writes nothing";

  // A stored length beyond the slider is kept unless the slider moves.
  ASSERT_TRUE(valueOfTask(store().setInt("video_skip_ending_seconds", 250)));
  click(page, "settingsItemPlayback");
  form = dialog(page, "playbackDialog");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("playbackEndingValue"))->text(), QStringLiteral("250秒"));
  auto* opening = form->findChild<QSlider*>(QStringLiteral("playbackOpeningSlider"));
  opening->setValue(47);  // snaps to the 5 s step
  EXPECT_EQ(opening->value(), 45);
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("playbackOpeningValue"))->text(), QStringLiteral("45秒"));
  const QPointer<ModalOverlay> saving(form);
  click(form, "playbackSave");
  EXPECT_TRUE(QTest::qWaitFor([&] { return saving.isNull() || saving->isDismissed(); }, testing::kWaitLimitMs));
  SharedPreferences saved = store();
  EXPECT_EQ(saved.getBool("desktop_auto_play"), true);
  EXPECT_EQ(saved.getBool("desktop_auto_switch_source"), true);
  EXPECT_EQ(saved.getBool("desktop_hardware_decode"), false);
  EXPECT_EQ(saved.getBool("video_auto_skip_opening"), false);
  EXPECT_EQ(saved.getBool("video_auto_skip_ending"), false);
  EXPECT_EQ(saved.getInt("video_skip_opening_seconds"), 45);
  EXPECT_EQ(saved.getInt("video_skip_ending_seconds"), 250);
}

TEST_F(ProfileSettingsTest, GuestSyncOpensSignInOnly) {
  ProfileScreen* page = makeSettings();
  click(page, "settingsItemSync");
  EXPECT_TRUE(QTest::qWaitFor([&] { return *loginOpens == 1; }, testing::kWaitLimitMs));
  EXPECT_TRUE(messages->isEmpty());
}

TEST_F(ProfileSettingsTest, FontsApplyOrChangeNothing) {
  ProfileScreen* page = makeSettings();
  click(page, "settingsItemFont");
  ModalOverlay* form = dialog(page, "fontDialog");
  ASSERT_NE(form, nullptr);
  click(form, "fontFamily_sf_pro");
  click(form, "fontReset");
  click(form, "fontCancel");
  QTest::qWait(50);
  EXPECT_FALSE(store().get("desktop_font_family").has_value());

  click(page, "settingsItemFont");
  form = dialog(page, "fontDialog");
  ASSERT_NE(form, nullptr);
  click(form, "fontWeight_500");
  EXPECT_EQ(form->findChild<FontOptionCard*>(QStringLiteral("fontWeight_500"))->content().labelFont.weight(),
            500);
  click(form, "fontApply");
  ASSERT_TRUE(waitForMessage(QStringLiteral("字体设置已更新")));
  EXPECT_EQ(context->fontScale().weight(), DesktopFontWeight::medium);
  EXPECT_EQ(subtitle(page, "settingsItemFont"), QStringLiteral("默认字体 · 稍粗 · 标准（100%）"));
}

TEST_F(ProfileSettingsTest, UpdateAboutAndExport) {
  ProfileScreen* page = makeSettings();
  click(page, "settingsItemUpdate");
  ASSERT_TRUE(waitForMessage(QStringLiteral("当前已是最新版本")));
  EXPECT_EQ(messages->value(0), QStringLiteral("正在检查更新…"));

  click(page, "settingsItemAbout");
  ModalOverlay* about = dialog(page, "aboutDialog");
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(), QStringLiteral("0.0.8"));
  click(about, "aboutDialogClose");

  QTemporaryDir target;
  messages->clear();
  chosenPath = QDir(target.path()).filePath(QStringLiteral("diagnostics.zip"));
  click(page, "settingsItemExport");
  ASSERT_TRUE(waitForMessage(QStringLiteral("诊断文件已导出：") + *chosenPath));

  messages->clear();
  const int hidden = *hides;
  chosenPath.reset();
  click(page, "settingsItemExport");
  EXPECT_TRUE(QTest::qWaitFor([&] { return *hides > hidden; }, testing::kWaitLimitMs));
  EXPECT_EQ(*messages, QStringList{QStringLiteral("正在打包诊断文件…")});

  messages->clear();
  chosenPath = QDir(target.path()).filePath(QStringLiteral("missing/folder/diagnostics.zip"));
  click(page, "settingsItemExport");
  ASSERT_TRUE(QTest::qWaitFor([&] { return messages->size() == 2; }, testing::kWaitLimitMs));
  EXPECT_EQ(messages->last(), QStringLiteral("操作失败，请稍后重试（APP-001）"));
}

}  // namespace
}  // namespace vorn::testing
