// The player's sheets and dialogs own the keys while they are open, and the
// player has them back as soon as the last one closes: opened and closed by
// mouse and keys as a user does, on real widgets over a fake engine player.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/features/player/player_layers.h"
#include "app/features/player/player_preferences_support.h"
#include "app/features/player/player_surfaces.h"
#include "app/features/player/player_test_support.h"
#include "app/qstring_printer.h"
#include "app/services/danmaku/danmaku_settings_service.h"
#include "app/services/player/video_skip_settings_service.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/video_view.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::FakeMediaPlayer;
using Op = FakeMediaPlayer::Operation;

class PlayerSurfacesTest : public ::testing::Test,
                           public testing::PlayerEnvironmentFixture,
                           public testing::PlayerPreferencesFixture {
 public:
  PlayerSurfacesTest() {
    environment.preferences = &preferences;
    environment.skipSettings = skipSettings;
    environment.danmakuSettings = &danmakuSettings;
    window.resize(900, 560);
    new QVBoxLayout(&window);
    // A button of the page above the player, first in the window's focus chain, as the
    // window's title bar is: a key pressed on it would press it.
    pageButton = new QPushButton(QStringLiteral("页面按钮"), &window);
    pageButton->setObjectName(QStringLiteral("pageButton"));
    QObject::connect(pageButton, &QAbstractButton::clicked, [this] { ++pageButtonPresses; });
    window.layout()->addWidget(pageButton);
  }
  ~PlayerSurfacesTest() override {
    delete widget;
    settle();
  }

  // Without a video id the skip settings are the store's defaults.
  void create(const QString& videoId = QStringLiteral("42")) {
    VideoPlayerParameters p;
    p.url = QStringLiteral("https://site.test/play/a");
    p.sourceCode = QStringLiteral("src1");
    p.autoPlay = true;
    p.videoId = videoId;
    p.title = QStringLiteral("零点列车");
    widget = new VideoPlayerWidget(std::move(p), environment);
    window.layout()->addWidget(widget);
    window.show();
    window.activateWindow();
    settle();
    platform::MediaTracks tracks;
    tracks.audio += {{QStringLiteral("1"), QStringLiteral("国语"), {}, QStringLiteral("aac")},
                     {QStringLiteral("2"), QStringLiteral("粤语"), {}, QStringLiteral("aac")}};
    tracks.subtitle += {{QStringLiteral("1"), QStringLiteral("中文"), {}, {}}};
    player().reportTracks(tracks);
    player().reportPlaying(true);
    settle();
  }
  static void settle() {
    testing::ManualPlayerClock::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  FakeMediaPlayer& player() { return *players.back(); }
  QWidget* stage() const { return widget->videoView()->focusProxy(); }
  // Where a key goes: the focus of the active window, else of the player's window.
  static QWidget* keyTarget(QWidget& window) {
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    return window.focusWidget() ? window.focusWidget() : &window;
  }
  void press(int key) {
    QTest::keyClick(keyTarget(window), Qt::Key(key));
    settle();
  }
  // A press and release of the mouse, seen by the whole application as a user's click.
  void clickNamed(const QString& name) {
    QAbstractButton* button = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!button) button = testing::visibleChild<QAbstractButton>(*top, name);
    }
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    settle();
  }
  void clickBar(const QString& name) {
    auto* button = widget->controls()->bar()->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    // The bar shows while the pointer moves over the picture.
    QTest::mouseMove(widget->videoView(), widget->videoView()->rect().center());
    settle();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    settle();
  }
  void setSlider(const QString& name, int value) {
    QSlider* slider = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!slider) slider = testing::visibleChild<QSlider>(*top, name);
    }
    ASSERT_NE(slider, nullptr) << name.toStdString();
    slider->setValue(value);
  }
  QWidget* shownSurface(const QString& name) const {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == name && top->isVisible()) return top;
      if (QWidget* found = testing::visibleChild(*top, name)) return found;
    }
    return nullptr;
  }

  QTemporaryDir support;
  std::shared_ptr<VideoSkipSettingsService> skipSettings =
      std::make_shared<VideoSkipSettingsService>(preferences, support.path());
  DanmakuSettingsService danmakuSettings{preferences};
  QWidget window;
  QPushButton* pageButton = nullptr;
  int pageButtonPresses = 0;
  VideoPlayerWidget* widget = nullptr;
};

struct SurfaceCase {
  const char* name;
  std::function<void(PlayerSurfacesTest&)> open;
  const char* surface;
  // Space pressed inside it is the surface's (not for a drop-down that Space would open).
  bool pressSpaceInside;
  std::function<void(PlayerSurfacesTest&)> close;
};

TEST_F(PlayerSurfacesTest, EachSheetAndDialogKeepsTheKeysAndHandsThemBackWhenItCloses) {
  const auto bar = [](const char* name) {
    return [name](PlayerSurfacesTest& t) { t.clickBar(QString::fromLatin1(name)); };
  };
  const auto click = [](const char* name) {
    return [name](PlayerSurfacesTest& t) { t.clickNamed(QString::fromLatin1(name)); };
  };
  const auto key = [](int key) {
    return [key](PlayerSurfacesTest& t) { t.press(key); };
  };
  const auto shortcuts = [bar, click](PlayerSurfacesTest& t) {
    bar("playerPlaybackOptions")(t);
    click("optionsShortcuts")(t);
  };
  const std::vector<SurfaceCase> cases{
      {"options sheet, Escape", bar("playerPlaybackOptions"), "playbackOptionsModal", true,
       key(Qt::Key_Escape)},
      {"options sheet, a rate", bar("playerPlaybackOptions"), "playbackOptionsModal", true,
       click("optionsRate_4")},
      {"audio tracks, a track", bar("playerAudioTracks"), "audioTrackSheet", true,
       click("trackRow_2")},
      {"subtitle tracks, Escape", bar("playerSubtitleTracks"), "subtitleTrackSheet", true,
       key(Qt::Key_Escape)},
      {"skip settings, its close icon", bar("playerSkipSettings"), "skipSettingsModal", true,
       click("skipSettingsClose")},
      {"skip settings, 保存", bar("playerSkipSettings"), "skipSettingsModal", true,
       click("skipSettingsSave")},
      {"danmaku settings, 确定", bar("danmakuSettingsButton"), "danmakuSettingsOverlay", true,
       click("danmakuSettingsConfirm")},
      {"danmaku settings, Escape", bar("danmakuSettingsButton"), "danmakuSettingsOverlay", true,
       key(Qt::Key_Escape)},
      {"shortcut settings, 完成", shortcuts, "shortcutSettingsDialog", true, click("shortcutDone")},
      {"shortcut settings, its close icon", shortcuts, "shortcutSettingsDialog", true,
       click("shortcutSettingsClose")},
      {"shortcut settings, Escape", shortcuts, "shortcutSettingsDialog", true,
       key(Qt::Key_Escape)},
  };
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    create();
    ASSERT_EQ(QApplication::focusWidget(), stage());

    c.open(*this);
    QWidget* surface = shownSurface(QString::fromLatin1(c.surface));
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(widget->hasOpenSurface());
    // The click that opened it leaves the keys with it, not with the player beneath.
    EXPECT_NE(keyTarget(window), stage());
    // (The offscreen application going inactive may have paused the player already.)
    const int pauses = player().count(Op::Pause);
    if (c.pressSpaceInside) {
      press(Qt::Key_Space);
      EXPECT_EQ(player().count(Op::Pause), pauses);
      EXPECT_TRUE(shownSurface(QString::fromLatin1(c.surface)));
    }

    c.close(*this);
    // A closed surface is deleted on the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      settle();
      return !shownSurface(QString::fromLatin1(c.surface));
    }));
    EXPECT_FALSE(widget->hasOpenSurface());
    EXPECT_EQ(window.focusWidget(), stage());
    press(Qt::Key_Space);
    EXPECT_EQ(player().count(Op::Pause), pauses + 1);
    EXPECT_EQ(widget->operationMessage(), QStringLiteral("暂停播放"));
    EXPECT_EQ(pageButtonPresses, 0);
    EXPECT_TRUE(window.isVisible());

    delete std::exchange(widget, nullptr);
    settle();
  }
}

// The danmaku and skip settings are stored through the main window (in the player window, a
// relayed write per key): their dialogs close on "确定"/"保存" without waiting for those writes,
// and what they confirmed is stored once the writes go through.
struct SettingsDialogCase {
  const char* name;
  QString videoId;
  const char* button;
  const char* surface;
  std::function<void(PlayerSurfacesTest&)> change;
  const char* confirm;
  std::string storedKey;
  Json storedValue;
  // What the player shows of the confirmed values, once the writes are through.
  std::function<bool(PlayerSurfacesTest&)> inEffect;
  // The dialog shown again after failed writes still holds the confirmed values.
  std::function<bool(PlayerSurfacesTest&)> shownAgain;
  QString failureMessage;
};

std::vector<SettingsDialogCase> settingsDialogCases() {
  return {
      {"danmaku settings", QStringLiteral("42"), "danmakuSettingsButton", "danmakuSettingsOverlay",
       [](PlayerSurfacesTest& t) { t.clickNamed(QStringLiteral("danmakuModeBottom")); },
       "danmakuSettingsConfirm", "danmaku_display_mode", Json(3),
       [](PlayerSurfacesTest& t) {
         return t.danmakuSettings.settings().displayMode == DanmakuDisplayMode::bottom;
       },
       [](PlayerSurfacesTest& t) {
         auto* bottom = qobject_cast<QAbstractButton*>(t.shownSurface("danmakuModeBottom"));
         return bottom && bottom->isChecked();
       },
       QString()},
      {"skip settings", QString(), "playerSkipSettings", "skipSettingsModal",
       [](PlayerSurfacesTest& t) { t.setSlider(QStringLiteral("skipOpeningSlider"), 45); },
       "skipSettingsSave", VideoSkipSettingsService::kOpeningKey, Json(45),
       [](PlayerSurfacesTest& t) { return t.widget->skipState().settings().openingSeconds == 45; },
       [](PlayerSurfacesTest& t) {
         auto* slider = qobject_cast<QSlider*>(t.shownSurface("skipOpeningSlider"));
         return slider && slider->value() == 45;
       },
       QStringLiteral("保存失败，请重试")},
  };
}

TEST_F(PlayerSurfacesTest, SettingsDialogsCloseBeforeTheirWritesEndAndTheValuesAreStoredAfter) {
  for (const SettingsDialogCase& c : settingsDialogCases()) {
    SCOPED_TRACE(c.name);
    create(c.videoId);
    relay.writesHeld.emplace();
    clickBar(QString::fromLatin1(c.button));
    ASSERT_TRUE(shownSurface(QString::fromLatin1(c.surface)));
    c.change(*this);
    const int pauses = player().count(Op::Pause);

    clickNamed(QString::fromLatin1(c.confirm));
    EXPECT_FALSE(shownSurface(QString::fromLatin1(c.surface)));
    EXPECT_FALSE(widget->hasOpenSurface());
    press(Qt::Key_Space);
    EXPECT_EQ(player().count(Op::Pause), pauses + 1);
    EXPECT_FALSE(relay.store.contains(c.storedKey)) << "the writes are still held";

    relay.writesHeld->complete();
    relay.writesHeld.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] {
      settle();
      return relay.store.value(c.storedKey, Json()) == c.storedValue && c.inEffect(*this);
    }));
    EXPECT_FALSE(shownSurface(QString::fromLatin1(c.surface)));

    delete std::exchange(widget, nullptr);
    settle();
  }
}

// Failed writes bring the dialog back with what was confirmed, as if it had stayed open.
TEST_F(PlayerSurfacesTest, SettingsDialogsComeBackWithTheConfirmedValuesWhenTheWritesFail) {
  for (const SettingsDialogCase& c : settingsDialogCases()) {
    SCOPED_TRACE(c.name);
    create(c.videoId);
    relay.failKey = c.storedKey;
    clickBar(QString::fromLatin1(c.button));
    c.change(*this);
    clickNamed(QString::fromLatin1(c.confirm));
    EXPECT_TRUE(QTest::qWaitFor([&] {
      settle();
      return shownSurface(QString::fromLatin1(c.surface)) != nullptr;
    }));
    EXPECT_TRUE(c.shownAgain(*this));
    EXPECT_EQ(widget->findChild<PlayerLayers*>()->snackBarText(), c.failureMessage);
    EXPECT_FALSE(relay.store.contains(c.storedKey));

    // Closed without saving, it stays closed and the keys are the player's.
    relay.failKey.reset();
    press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] {
      settle();
      return !shownSurface(QString::fromLatin1(c.surface));
    }));
    EXPECT_FALSE(widget->hasOpenSurface());
    const int pauses = player().count(Op::Pause);
    press(Qt::Key_Space);
    EXPECT_EQ(player().count(Op::Pause), pauses + 1);

    delete std::exchange(widget, nullptr);
    settle();
  }
}

// A dialog over the player can outlive it (its page went while it was open): closing it then
// touches nothing of the player, and the holds of a new player are its own.
TEST_F(PlayerSurfacesTest, AHoldReleasedAfterThePlayerWentCallsNothing) {
  int handedBack = 0;
  PlayerSurfaces::Hold outlived;
  {
    PlayerSurfaces surfaces([&] { ++handedBack; });
    PlayerSurfaces::Hold first = surfaces.hold();
    outlived = surfaces.hold();
    EXPECT_TRUE(surfaces.anyOpen());
    first.reset();
    EXPECT_EQ(handedBack, 0);  // one is still open
  }
  outlived.reset();
  EXPECT_EQ(handedBack, 0);

  PlayerSurfaces surfaces([&] { ++handedBack; });
  auto* dialog = new QWidget;
  surfaces.holdUntil(dialog, &QObject::objectNameChanged);
  EXPECT_TRUE(surfaces.anyOpen());
  dialog->setObjectName(QStringLiteral("closed"));
  EXPECT_FALSE(surfaces.anyOpen());
  EXPECT_EQ(handedBack, 1);
  delete dialog;  // the same surface going later counts once
  EXPECT_EQ(handedBack, 1);
}

}  // namespace
}  // namespace vorn
