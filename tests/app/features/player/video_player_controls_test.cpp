// The player's keyboard, control bar, messages and full screen, on real
// widgets driven by keys and clicks over a fake engine player.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "app/qstring_printer.h"
#include "app/services/player/player_fullscreen_observer.h"
#include "platform/media/fullscreen_lock.h"
#include "platform/media/fullscreen_page.h"
#include "app/features/player/player_layers.h"
#include "app/features/player/player_shortcuts.h"
#include "app/features/player/shortcut_settings_dialog.h"
#include "app/features/player/player_test_support.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/controls/seek_bar.h"
#include "platform/media/video_view.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::FakeMediaPlayer;
using Op = FakeMediaPlayer::Operation;

class VideoPlayerControlsTest : public ::testing::Test, public testing::PlayerEnvironmentFixture {
 protected:
  VideoPlayerControlsTest() {
    window.resize(800, 450);
    new QVBoxLayout(&window);
    search = new QLineEdit(&window);
    search->setObjectName(QStringLiteral("search"));
    window.layout()->addWidget(search);
    windowController = new platform::WindowController(&window, &window);
    environment.windowController = windowController;
  }
  ~VideoPlayerControlsTest() override {
    delete widget;
    settle();
  }

  VideoPlayerParameters parameters(bool live = false) {
    VideoPlayerParameters p;
    p.url = QStringLiteral("https://site.test/play/a");
    p.sourceCode = QStringLiteral("src1");
    p.autoPlay = true;
    p.isLive = live;
    p.title = QStringLiteral("第 1 集");
    p.hasPreviousEpisode = true;
    p.hasNextEpisode = true;
    p.onPreviousEpisode = [this] { ++previousEpisodes; };
    p.onNextEpisode = [this] { ++nextEpisodes; };
    p.onPreviousChannel = [this] { ++previousChannels; };
    p.onNextChannel = [this] { ++nextChannels; };
    return p;
  }
  void create(VideoPlayerParameters p) {
    createUnfocused(std::move(p));
    focusPlayer();
  }
  // As a page shows it: nobody clicks the picture first.
  void createUnfocused(VideoPlayerParameters p) {
    widget = new VideoPlayerWidget(std::move(p), environment);
    window.layout()->addWidget(widget);
    window.show();
    window.activateWindow();
    settle();
  }
  void focusPlayer() {
    window.activateWindow();
    widget->videoView()->setFocus();
    settle();
  }
  static void settle() { testing::ManualPlayerClock::settle(); }
  FakeMediaPlayer& player() { return *players.back(); }
  QWidget* keyTarget() { return QApplication::focusWidget(); }
  void press(int key, const QString& text = {}, quint32 scanCode = 0, bool repeat = false) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, scanCode, 0, 0, text, repeat);
    QApplication::sendEvent(keyTarget(), &event);
    settle();
  }
  QString message() const { return widget->operationMessage().value_or(QStringLiteral("<none>")); }
  QStringList toolTips() const {
    QStringList tips;
    for (auto* button : widget->controls()->bar()->findChildren<QAbstractButton*>()) {
      if (!button->toolTip().isEmpty()) tips << button->toolTip();
    }
    return tips;
  }
  QAbstractButton* barButton(const QString& name) const {
    return widget->controls()->bar()->findChild<QAbstractButton*>(name);
  }

  QWidget window;
  QLineEdit* search = nullptr;
  platform::WindowController* windowController = nullptr;
  VideoPlayerWidget* widget = nullptr;
  int previousEpisodes = 0, nextEpisodes = 0, previousChannels = 0, nextChannels = 0;
};

struct KeyCase {
  const char* name;
  int key;
  double volume;
  qint64 positionSeconds;
  std::optional<Op> operation;
  QVariant argument;
  QString message;
};

TEST_F(VideoPlayerControlsTest, EachDefaultKeyActsOnceWithItsMessage) {
  const std::vector<KeyCase> cases{
      {"left", Qt::Key_Left, 50, 20, Op::Seek, 15000, QStringLiteral("快退 5 秒")},
      {"left near start", Qt::Key_Left, 50, 2, Op::Seek, 0, QStringLiteral("快退 5 秒")},
      {"right", Qt::Key_Right, 50, 20, Op::Seek, 25000, QStringLiteral("快进 5 秒")},
      {"up", Qt::Key_Up, 50, 0, Op::SetVolume, 55.0, QStringLiteral("音量 55.0%")},
      {"up at 98", Qt::Key_Up, 98, 0, Op::SetVolume, 100.0, QStringLiteral("音量 100.0%")},
      {"down at 0", Qt::Key_Down, 0, 0, Op::SetVolume, 0.0, QStringLiteral("音量 0.0%")},
      {"down fraction", Qt::Key_Down, 42.5, 0, Op::SetVolume, 37.5, QStringLiteral("音量 37.5%")},
      {"space", Qt::Key_Space, 50, 0, Op::Pause, {}, QStringLiteral("暂停播放")},
      {"video-mode bracket", Qt::Key_BracketLeft, 50, 0, std::nullopt, {}, QStringLiteral("<none>")},
      {"unbound key", Qt::Key_Q, 50, 0, std::nullopt, {}, QStringLiteral("<none>")},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    create(parameters());
    player().reportVolume(c.volume);
    player().reportPosition(std::chrono::seconds(c.positionSeconds));
    const int before = static_cast<int>(player().calls().size());
    press(c.key);
    const auto calls = player().calls().mid(before);
    if (c.operation) {
      ASSERT_EQ(calls.size(), 1);
      EXPECT_EQ(calls.front().operation, *c.operation);
      if (c.argument.isValid()) EXPECT_EQ(calls.front().argument.toDouble(), c.argument.toDouble());
    } else {
      EXPECT_TRUE(calls.isEmpty());
    }
    EXPECT_EQ(message(), c.message);
    delete std::exchange(widget, nullptr);
    settle();
  }
}

TEST_F(VideoPlayerControlsTest, AutoRepeatRunsTheBoundActionAndKeysOfATextFieldAreIgnored) {
  create(parameters());
  int before = static_cast<int>(player().calls().size());
  press(Qt::Key_Space);
  press(Qt::Key_Space, {}, 0, /*repeat=*/true);
  EXPECT_EQ(player().operations().mid(before), (QList<Op>{Op::Pause, Op::Play}));

  search->setFocus();
  settle();
  before = static_cast<int>(player().calls().size());
  QTest::keyClick(search, Qt::Key_Up);
  QKeyEvent direct(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(widget->videoView()->focusProxy(), &direct);
  settle();
  EXPECT_EQ(player().calls().size(), before);
}

TEST_F(VideoPlayerControlsTest, AShownPlayerTakesTheKeysUnlessATextFieldHasThem) {
  // The window's first focus is a button of the page, as on the detail page.
  search->setFocusPolicy(Qt::ClickFocus);
  auto* pageButton = new QPushButton(QStringLiteral("收藏"), &window);
  window.layout()->addWidget(pageButton);
  pageButton->setFocus();
  createUnfocused(parameters());
  EXPECT_EQ(QApplication::focusWidget(), widget->videoView()->focusProxy()
                                             ? widget->videoView()->focusProxy()
                                             : widget->videoView());
  const int before = static_cast<int>(player().calls().size());
  press(Qt::Key_Space);
  EXPECT_EQ(player().operations().mid(before), QList<Op>{Op::Pause});
  delete std::exchange(widget, nullptr);
  settle();

  // Someone typing in the window keeps the keys.
  search->setFocus();
  settle();
  createUnfocused(parameters());
  EXPECT_EQ(QApplication::focusWidget(), search);
}

TEST_F(VideoPlayerControlsTest, MediaKeysPlayPauseAndToggle) {
  create(parameters());
  press(Qt::Key_MediaPause);
  EXPECT_EQ(player().calls().back().operation, Op::Pause);
  press(Qt::Key_MediaPlay);
  EXPECT_EQ(player().calls().back().operation, Op::Play);
  EXPECT_EQ(message(), QStringLiteral("继续播放"));
  press(Qt::Key_MediaTogglePlayPause);
  EXPECT_EQ(player().calls().back().operation, Op::Pause);
}

// Every key that pauses is the viewer's choice: a pause pressed as the video
// starts stays, through all of the start's play retries.
TEST_F(VideoPlayerControlsTest, APauseKeyPressedAtTheStartOutlastsThePlayRetries) {
  for (const int key :
       {int(Qt::Key_Space), int(Qt::Key_MediaTogglePlayPause), int(Qt::Key_MediaPause)}) {
    SCOPED_TRACE(key);
    create(parameters());
    ASSERT_TRUE(player().state().playing);
    const int plays = player().count(Op::Play);
    press(key);
    ASSERT_FALSE(player().state().playing);
    clock->advance(5s);  // far past the last retry, 1.33 s after the start
    EXPECT_EQ(player().count(Op::Play), plays);
    EXPECT_FALSE(player().state().playing);
    delete std::exchange(widget, nullptr);
    settle();
  }
}

TEST_F(VideoPlayerControlsTest, LiveBracketsSwitchChannels) {
  create(parameters(/*live=*/true));
  press(Qt::Key_BracketLeft);
  EXPECT_EQ(previousChannels, 1);
  EXPECT_EQ(message(), QStringLiteral("切换到上一频道"));
  press(Qt::Key_BracketRight, {}, 0, /*repeat=*/true);
  EXPECT_EQ(nextChannels, 1);
  EXPECT_EQ(message(), QStringLiteral("切换到下一频道"));
}

TEST_F(VideoPlayerControlsTest, PhysicalFTogglesFullScreenAndEscLeavesItWithFocusBack) {
  create(parameters());
  press(Qt::Key_Escape);
  EXPECT_FALSE(widget->isPlayerFullscreen());

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
  press(Qt::Key_U, QStringLiteral("u"), /*scanCode=*/41);  // F's place under another layout
#else
  press(Qt::Key_F);
#endif
  clock->advance(200ms);
  EXPECT_TRUE(widget->isPlayerFullscreen());
  EXPECT_TRUE(windowController->isFullScreen() || window.windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(message(), QStringLiteral("切换全屏"));

  press(Qt::Key_Escape);
  clock->advance(200ms);
  EXPECT_FALSE(widget->isPlayerFullscreen());
  EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus == widget->videoView() || widget->videoView()->isAncestorOf(focus));
}

TEST_F(VideoPlayerControlsTest, DialogReassignsKeysOnlyOnceTheyAreFree) {
  create(parameters());
  ShortcutSettingsDialog dialog(nullptr, [this] { return widget->shortcuts(); },
                                [this](const QString& action, const QString& key) {
                                  QCoro::Task<void> setting = widget->setShortcut(action, key);
                                  testing::awaitWithin(std::move(setting));
                                },
                                [] {});
  const auto offered = offeredShortcutKeys();
  const auto enabled = [&](const QString& action, const QString& key) {
    auto* model = qobject_cast<QStandardItemModel*>(dialog.keyChoice(action)->model());
    return model->item(static_cast<int>(offered.indexOf(key)))->isEnabled();
  };
  const auto choose = [&](const QString& action, const QString& key) {
    QComboBox* choice = dialog.keyChoice(action);
    emit choice->activated(static_cast<int>(offered.indexOf(key)));
    settle();
  };
  EXPECT_FALSE(enabled(QStringLiteral("seekForward"), QStringLiteral("S")));
  EXPECT_TRUE(enabled(QStringLiteral("seekForward"), QStringLiteral("BracketLeft")));
  choose(QStringLiteral("screenshot"), QStringLiteral("BracketLeft"));
  EXPECT_TRUE(enabled(QStringLiteral("seekForward"), QStringLiteral("S")));
  choose(QStringLiteral("seekForward"), QStringLiteral("S"));

  player().reportPosition(30s);
  press(Qt::Key_S);
  EXPECT_EQ(player().calls().back().operation, Op::Seek);
  EXPECT_EQ(player().calls().back().argument.toLongLong(), 35000);
  press(Qt::Key_Right);  // free now
  EXPECT_EQ(player().count(Op::Seek), 1);

  widget->showShortcutSettings();
  settle();
  auto* shown = window.findChild<ShortcutSettingsDialog*>();
  ASSERT_NE(shown, nullptr);
  shown->findChild<QPushButton*>(QStringLiteral("shortcutRestoreDefaults"))->click();
  settle();
  EXPECT_EQ(widget->shortcuts(), defaultPlayerShortcuts());
  EXPECT_EQ(shown->keyChoice(QStringLiteral("screenshot"))->currentText(), QStringLiteral("S"));
  shown->findChild<QPushButton*>(QStringLiteral("shortcutDone"))->click();
  settle();
}

TEST_F(VideoPlayerControlsTest, ControlBarByModeAndTrackCounts) {
  create(parameters());
  EXPECT_EQ(toolTips(), (QStringList{QStringLiteral("上一集"), QStringLiteral("下一集"),
                                     QStringLiteral("关闭弹幕"), QStringLiteral("弹幕样式设置"),
                                     QStringLiteral("播放设置与快捷键"), QStringLiteral("截图（S）"),
                                     QStringLiteral("跳过片头片尾设置")}));
  platform::MediaTracks tracks;
  tracks.audio += platform::MediaTrack{QStringLiteral("1"), {}, {}, {}};
  tracks.subtitle += platform::MediaTrack{QStringLiteral("1"), {}, {}, {}};
  player().reportTracks(tracks);
  settle();
  EXPECT_EQ(barButton(QStringLiteral("playerAudioTracks")), nullptr);  // one audio track
  EXPECT_NE(barButton(QStringLiteral("playerSubtitleTracks")), nullptr);
  tracks.audio += platform::MediaTrack{QStringLiteral("2"), {}, {}, {}};
  player().reportTracks(tracks);
  settle();
  EXPECT_NE(barButton(QStringLiteral("playerAudioTracks")), nullptr);
  EXPECT_FALSE(widget->controls()->seekBar()->isHidden());

  delete std::exchange(widget, nullptr);
  create(parameters(/*live=*/true));
  EXPECT_EQ(toolTips(),
            (QStringList{QStringLiteral("关闭弹幕"), QStringLiteral("弹幕样式设置"),
                         QStringLiteral("播放设置与快捷键"), QStringLiteral("截图（S）")}));
  EXPECT_EQ(widget->controls()->bar()->findChildren<QLabel*>().size(), 0);  // no position
  EXPECT_FALSE(widget->controls()->seekBar()->isHidden()) << "the seek bar shows in every mode";
}

TEST_F(VideoPlayerControlsTest, NextEpisodeLogsItsFieldsFirst) {
  create(parameters());
  barButton(QStringLiteral("playerNextEpisode"))->click();
  settle();
  EXPECT_EQ(nextEpisodes, 1);
  const auto lines = log->with(QStringLiteral("播放器控制栏下一集点击"));
  ASSERT_EQ(lines.size(), 1u);
  const vorn::Json& f = lines.front().fields;
  EXPECT_EQ(f["mediaGeneration"], widget->switchState().mediaGeneration());
  EXPECT_EQ(f["requestGeneration"], 1);
  EXPECT_TRUE(f["signatureHash"].is_string());
  EXPECT_EQ(f["hasNextEpisodeCallback"], true);
  EXPECT_EQ(f["hasActiveMediaCallback"], true);
  EXPECT_EQ(f["isMediaReady"], true);
  EXPECT_EQ(f["isSwitchingMedia"], false);
  EXPECT_EQ(f["mounted"], true);
  barButton(QStringLiteral("playerPreviousEpisode"))->click();
  EXPECT_EQ(previousEpisodes, 1);
}

TEST_F(VideoPlayerControlsTest, ANewMessageReplacesTheShownOneAndRestartsItsTwoSeconds) {
  create(parameters());
  press(Qt::Key_Right);
  clock->advance(1s);
  press(Qt::Key_Left);
  auto* label = widget->findChild<QLabel*>(QStringLiteral("playerOperationMessage"));
  EXPECT_EQ(label->text(), QStringLiteral("快退 5 秒"));
  clock->advance(1500ms);
  EXPECT_EQ(message(), QStringLiteral("快退 5 秒"));
  clock->advance(500ms);
  EXPECT_EQ(message(), QStringLiteral("<none>"));
  EXPECT_FALSE(label->isVisible());
}

TEST_F(VideoPlayerControlsTest, UnderTheErrorPanelTheBarWorksAndRetryOpensAgain) {
  environment.createPlayer = [this, inner = environment.createPlayer](
                                 platform::MediaPlayerConfiguration configuration) {
    auto created = inner(std::move(configuration));  // the fake is made at once
    players.back()->failNext(Op::Open, QStringLiteral("boom"));
    return created;
  };
  create(parameters());
  clock->advance(10s);  // automatic retries may pass
  ASSERT_TRUE(widget->playbackOverlay().hasError);
  auto* layers = widget->findChild<PlayerLayers*>();
  EXPECT_EQ(layers->overlay()->geometry().bottom(), layers->height() - PlayerLayers::kControlBarRoom - 1);
  // The panel: the error icon above the message, then the retry button.
  auto* icon = layers->findChild<QLabel*>(QStringLiteral("playerErrorIcon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->isVisible());
  EXPECT_EQ(icon->pixmap().deviceIndependentSize(), QSizeF(42, 42));
  EXPECT_LT(icon->geometry().bottom(),
            layers->findChild<QLabel*>(QStringLiteral("playerErrorMessage"))->geometry().top());
  barButton(QStringLiteral("playerNextEpisode"))->click();
  EXPECT_EQ(nextEpisodes, 1);
  const int opens = player().count(Op::Open);
  widget->findChild<QPushButton*>(QStringLiteral("playerRetryButton"))->click();
  settle();
  EXPECT_EQ(player().count(Op::Open), opens + 1);
}

TEST_F(VideoPlayerControlsTest, TitleShowsOnlyInFullScreen) {
  create(parameters());
  auto* title = widget->findChild<QLabel*>(QStringLiteral("playerFullscreenTitle"));
  EXPECT_FALSE(title->isVisible());
  press(Qt::Key_F);
  clock->advance(200ms);
  EXPECT_TRUE(title->isVisible());
  EXPECT_EQ(title->text(), QStringLiteral("第 1 集"));
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST_F(VideoPlayerControlsTest, ExitPlayerFullscreenClosesThePageOrOnlyTheWindowsFullScreen) {
  create(parameters());
  PlayerFullscreenObserver observer(&window, windowController);
  // None open: only the window's full screen goes.
  windowController->setFullScreen(true);
  testing::awaitWithin(observer.exitPlayerFullscreen());
  EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);

  press(Qt::Key_F);
  clock->advance(200ms);
  ASSERT_NE(platform::FullscreenPage::openIn(&window), nullptr);
  QCoro::Task<void> exiting = observer.exitPlayerFullscreen();
  clock->advance(200ms);  // the player's focus requests after leaving
  testing::awaitWithin(std::move(exiting));
  EXPECT_EQ(platform::FullscreenPage::openIn(&window), nullptr);
  EXPECT_FALSE(widget->isPlayerFullscreen());
  EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
}

TEST_F(VideoPlayerControlsTest, ExitPlayerFullscreenWaitsForAnEntryHoldingTheLock) {
  create(parameters());
  PlayerFullscreenObserver observer(&window, windowController);
  auto& lock = platform::FullscreenLock::of(&window);
  testing::awaitWithin(lock.lock());  // an entry in progress
  bool exited = false;
  auto exiting = [&]() -> QCoro::Task<void> {
    co_await observer.exitPlayerFullscreen();
    exited = true;
  };
  QCoro::Task<void> running = exiting();
  settle();
  EXPECT_FALSE(exited);
  lock.unlock();
  settle();
  EXPECT_TRUE(exited);
}

}  // namespace
}  // namespace vorn
