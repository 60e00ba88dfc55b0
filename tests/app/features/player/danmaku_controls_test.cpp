// The danmaku pill, the settings button and the settings dialog as real widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include "app/services/danmaku/danmaku_settings_service.h"
#include "app/services/session/session_test_support.h"
#include "app/theme/theme_controller.h"
#include "app/features/player/danmaku_settings_dialog.h"
#include "app/features/player/danmaku_toggle_button.h"
#include "app/typography_sweep.h"
#include "platform/async/completion.h"

namespace vorn {
namespace {

// The pill's text ends before the dot at its right end (6 wide, 8 from the
// edge), in both states, at every text size: the pill grows with its text.
TEST(DanmakuTogglePillTest, TheTextEndsBeforeTheDotAtEveryTextSize) {
  for (const Typography& typography : testing::typographySweep()) {
    ThemeController theme;
    theme.setTypography(typography);
    for (const bool on : {true, false}) {
      DanmakuToggleButton pill(theme, on);
      const QFontMetrics metrics(theme.theme().font(13, 700));
      const int textEnd = DanmakuToggleButton::kBeforeText + metrics.horizontalAdvance(pill.text());
      const int dotLeft = pill.width() - 2 - 11 - 3;
      EXPECT_LE(textEnd, dotLeft) << testing::describeTypography(typography);
      EXPECT_GE(pill.height(), metrics.height()) << testing::describeTypography(typography);
    }
  }
}

using testing::expectValue;
using testing::TwoWindows;

template <class T>
T* child(QWidget& root, const char* name) {
  T* found = root.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

QString valueOf(QWidget& dialog, const char* slider) {
  return child<QLabel>(dialog, (std::string(slider) + "Value").c_str())->text();
}

// What a player component does with the window's settings: its pill, its settings button
// (shown only while danmaku are on) and its overlay (mounted only while they are on).
struct PlayerControls {
  PlayerControls(const ThemeController& theme, DanmakuSettingsService& service) {
    bar.resize(400, 40);
    pill = new DanmakuToggleButton(theme, service.settings().enabled, &bar);
    settingsButton = makeDanmakuSettingsButton(theme, &bar);
    overlay = new QWidget(&bar);
    QObject::connect(pill, &QAbstractButton::clicked, [this, &service] {
      const DanmakuSettings toggled = settings.copyWith({.enabled = !settings.enabled});
      QCoro::Task<void> saving = service.save(toggled);
      Q_UNUSED(saving);
    });
    QObject::connect(&service, &DanmakuSettingsService::settingsChanged,
                     [this](const DanmakuSettings& value) { show(value); });
    show(service.settings());
    bar.show();
  }
  void show(const DanmakuSettings& value) {
    settings = value;
    pill->setOn(value.enabled);
    settingsButton->setVisible(value.enabled);
    overlay->setVisible(value.enabled);
  }
  QWidget bar;
  DanmakuSettings settings;
  DanmakuToggleButton* pill = nullptr;
  QAbstractButton* settingsButton = nullptr;
  QWidget* overlay = nullptr;
};

class DanmakuControlsTest : public ::testing::Test {
 protected:
  TwoWindows windows;
  ThemeController theme;
};

TEST_F(DanmakuControlsTest, TogglingInOnePlayerSwitchesEveryPlayerOfTheWindow) {
  DanmakuSettingsService service(*windows.main.preferences);
  PlayerControls first(theme, service);
  PlayerControls second(theme, service);
  EXPECT_EQ(first.pill->text(), "弹幕开");
  EXPECT_EQ(first.pill->toolTip(), "关闭弹幕");
  EXPECT_EQ(first.pill->accessibleName(), "弹幕已开启");
  EXPECT_TRUE(first.pill->isChecked());
  EXPECT_EQ(first.settingsButton->toolTip(), "弹幕样式设置");

  QTest::mouseClick(first.pill, Qt::LeftButton);
  for (PlayerControls* player : {&first, &second}) {
    EXPECT_FALSE(player->pill->isOn());
    EXPECT_FALSE(player->pill->isChecked());
    EXPECT_EQ(player->pill->text(), "弹幕关");
    EXPECT_EQ(player->pill->toolTip(), "打开弹幕");
    EXPECT_EQ(player->pill->accessibleName(), "弹幕已关闭");
    EXPECT_FALSE(player->settingsButton->isVisible());
    EXPECT_FALSE(player->overlay->isVisible());
  }
  QTest::qWaitFor([&] { return windows.storeFile().contains("danmaku_enabled"); }, 3000);
  EXPECT_EQ(windows.storeFile()["danmaku_enabled"], false);

  QTest::mouseClick(second.pill, Qt::LeftButton);
  EXPECT_TRUE(first.pill->isOn());
  EXPECT_TRUE(first.settingsButton->isVisible());
}

TEST_F(DanmakuControlsTest, DialogEditsAWorkingCopyThatFollowsThePlayerHeight) {
  DanmakuSettingsService service(*windows.main.preferences);
  DoubleNotifier height;  // a windowed player never laid out
  std::vector<DanmakuSettings> saved;
  DanmakuSettings current;
  current.windowLines = 12;
  DanmakuSettingsDialog dialog(theme, current, &height, [&](DanmakuSettings value) {
    saved.push_back(value);
    QCoro::Task<void> saving = service.save(value);
    Q_UNUSED(saving);
  });
  int closes = 0;
  QObject::connect(&dialog, &DanmakuSettingsDialog::closeRequested, [&] { ++closes; });
  dialog.show();

  // Height 0: M is 1 and the line slider cannot move.
  EXPECT_EQ(dialog.maxLines(), 1);
  EXPECT_FALSE(child<QSlider>(dialog, "danmakuWindowLinesSlider")->isEnabled());
  height.setValue(300);
  EXPECT_EQ(child<QLabel>(dialog, "danmakuMaxLinesText")->text(), "当前播放器最多 10 行");
  EXPECT_EQ(valueOf(dialog, "danmakuWindowLinesSlider"), "10 行");  // 12 shown as M
  EXPECT_TRUE(child<QSlider>(dialog, "danmakuWindowLinesSlider")->isEnabled());

  // The speed text for each of the seven positions.
  QSlider* speed = child<QSlider>(dialog, "danmakuSpeedSlider");
  const char* speeds[] = {"0.5x", "0.8x", "1.0x", "1.3x", "1.5x", "1.8x", "2.0x"};
  for (int step = 0; step <= 6; ++step) {
    speed->setValue(step);
    EXPECT_EQ(valueOf(dialog, "danmakuSpeedSlider"), speeds[step]);
  }
  child<QSlider>(dialog, "danmakuOpacitySlider")->setValue(3);  // 0.2 + 0.3
  EXPECT_EQ(valueOf(dialog, "danmakuOpacitySlider"), "50%");

  // A bigger font fits fewer lines; "小窗自动铺满" on, then off takes the lines that fit now.
  child<QSlider>(dialog, "danmakuFontSizeSlider")->setValue(22);  // 30 px: 44 high
  EXPECT_EQ(valueOf(dialog, "danmakuFontSizeSlider"), "30 px");
  EXPECT_EQ(dialog.maxLines(), 6);
  child<QCheckBox>(dialog, "danmakuAutoFillSwitch")->click();
  EXPECT_EQ(dialog.workingCopy().windowLines, 0);
  EXPECT_EQ(valueOf(dialog, "danmakuWindowLinesSlider"), "自动（6 行）");
  child<QCheckBox>(dialog, "danmakuAutoFillSwitch")->click();
  EXPECT_EQ(dialog.workingCopy().windowLines, 6);

  child<QPushButton>(dialog, "danmakuModeBottom")->click();
  child<QPushButton>(dialog, "danmakuColorRandom")->click();
  child<QPushButton>(dialog, "danmakuStrokeNone")->click();
  EXPECT_TRUE(child<QPushButton>(dialog, "danmakuModeBottom")->isChecked());
  EXPECT_FALSE(child<QPushButton>(dialog, "danmakuModeAll")->isChecked());

  // Nothing reached the window until "确定".
  EXPECT_EQ(service.settings().speed, 1.0);
  EXPECT_TRUE(saved.empty());
  child<QPushButton>(dialog, "danmakuSettingsConfirm")->click();
  QTest::qWaitFor([&] { return closes == 1; }, 3000);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(service.settings().speed, 2.0);
  EXPECT_DOUBLE_EQ(service.settings().opacity, 0.5);
  EXPECT_EQ(service.settings().fontSize, 30);
  EXPECT_EQ(service.settings().windowLines, 6);
  EXPECT_EQ(service.settings().displayMode, DanmakuDisplayMode::bottom);
  EXPECT_EQ(service.settings().colorMode, "random");
  EXPECT_EQ(service.settings().strokeMode, "none");
  EXPECT_EQ(service.settings().displayArea, "4/8");
}

TEST_F(DanmakuControlsTest, TheDialogShowsEveryControlWhenTheWindowIsHighEnoughElseScrolls) {
  DanmakuSettingsService service(*windows.main.preferences);
  for (const int hostHeight : {1000, 420}) {
    SCOPED_TRACE(hostHeight);
    QWidget host;
    host.resize(800, hostHeight);
    host.show();
    DoubleNotifier height;
    QCoro::Task<std::optional<DanmakuSettings>> open =
        showDanmakuSettingsDialog(&host, theme, service.settings(), &height);
    auto* dialog = host.findChild<DanmakuSettingsDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The dialog's first redraw grows its content; the layouts follow in a few turns.
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    auto* scroll = dialog->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const bool scrolls = scroll->verticalScrollBar()->maximum() > 0;
    EXPECT_EQ(scrolls, hostHeight < 900);
    EXPECT_LE(dialog->mapTo(&host, QPoint(0, dialog->height())).y(), hostHeight);
    child<QPushButton>(*dialog, "danmakuSettingsCancel")->click();
    EXPECT_FALSE(expectValue(std::move(open)));
  }
}

TEST_F(DanmakuControlsTest, CancelAndTheCloseIconDiscardTheWorkingCopy) {
  DanmakuSettingsService service(*windows.main.preferences);
  for (const char* closer : {"danmakuSettingsCancel", "danmakuSettingsClose"}) {
    QWidget host;
    host.resize(800, 700);
    host.show();
    DoubleNotifier height;
    QCoro::Task<std::optional<DanmakuSettings>> open =
        showDanmakuSettingsDialog(&host, theme, service.settings(), &height);
    auto* dialog = host.findChild<DanmakuSettingsDialog*>();
    ASSERT_NE(dialog, nullptr);
    child<QCheckBox>(*dialog, "danmakuEnabledSwitch")->click();
    EXPECT_FALSE(dialog->workingCopy().enabled);
    child<QPushButton>(*dialog, closer)->click();
    EXPECT_FALSE(expectValue(std::move(open))) << closer;
    EXPECT_TRUE(service.settings().enabled) << closer;
    EXPECT_FALSE(service.loaded());
  }
}

}  // namespace
}  // namespace vorn
