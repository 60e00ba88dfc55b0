// Opening and ending skip in the player component: the rule on each position,
// the buttons over the picture and the settings dialog, over a fake engine
// player and a hand-moved clock.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "app/qstring_printer.h"
#include "app/services/player/video_skip_settings_service.h"
#include "app/features/player/player_layers.h"
#include "app/features/player/player_message_drawn.h"
#include "app/features/player/player_modal.h"
#include "app/features/player/player_preferences_support.h"
#include "app/features/player/player_test_support.h"
#include "app/features/player/skip_settings_dialog.h"
#include "app/theme/theme_controller.h"
#include "app/ui/modal_overlay.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::FakeMediaPlayer;
using Op = FakeMediaPlayer::Operation;

class VideoPlayerSkipTest : public ::testing::Test,
                            public testing::PlayerEnvironmentFixture,
                            public testing::PlayerPreferencesFixture {
 protected:
  VideoPlayerSkipTest() {
    environment.preferences = &preferences;
    environment.skipSettings = service;
    window.resize(800, 450);
    new QVBoxLayout(&window);
  }
  ~VideoPlayerSkipTest() override {
    delete widget;
    settle();
  }

  void store(VideoSkipSettings settings) {
    testing::expectValue(service->save(QStringLiteral("42"), settings));
  }
  void create(bool hasNext = true, qint64 resume = 0) {
    VideoPlayerParameters p;
    p.url = QStringLiteral("https://site.test/play/a");
    p.sourceCode = QStringLiteral("src1");
    p.autoPlay = true;
    p.videoId = QStringLiteral(" 42 ");
    p.resumePositionMs = resume;
    p.hasNextEpisode = hasNext;
    p.onNextEpisode = [this] { ++nextEpisodes; };
    p.onCompleted = [this] { ++completions; };
    widget = new VideoPlayerWidget(std::move(p), environment);
    window.layout()->addWidget(widget);
    window.show();
    settle();
  }
  // As the live page builds it: no video id, no next episode.
  void createLive() {
    VideoPlayerParameters p;
    p.url = QStringLiteral("https://site.test/live/a");
    p.sourceCode = QStringLiteral("src1");
    p.autoPlay = true;
    p.isLive = true;
    widget = new VideoPlayerWidget(std::move(p), environment);
    window.layout()->addWidget(widget);
    window.show();
    settle();
  }
  static void settle() { testing::ManualPlayerClock::settle(); }
  FakeMediaPlayer& player() { return *players.back(); }
  void at(std::chrono::milliseconds position) {
    player().reportPosition(position);
    settle();
  }
  QWidget* button(const char* name) const { return widget->findChild<QWidget*>(name); }
  template <class W = QWidget>
  W* find(const QString& name) const {
    return testing::visibleChild<W>(window, name);
  }

  QTemporaryDir support;
  std::shared_ptr<VideoSkipSettingsService> service =
      std::make_shared<VideoSkipSettingsService>(preferences, support.path());
  QWidget window;
  VideoPlayerWidget* widget = nullptr;
  int nextEpisodes = 0;
  int completions = 0;
};

TEST_F(VideoPlayerSkipTest, OpeningButtonShowsForThirtySecondsFromTheFirstPosition) {
  store({90, 60, false, false});
  create(false);
  player().reportDuration(1500s);
  settle();
  // The window opens at the first position.
  at(1s);
  EXPECT_TRUE(widget->showsSkipOpening());
  EXPECT_TRUE(button("playerSkipOpening")->isVisible());
  EXPECT_FALSE(widget->showsSkipEnding());
  clock->advance(29s);
  at(30s);
  EXPECT_TRUE(button("playerSkipOpening")->isVisible());
  clock->advance(1s);
  EXPECT_FALSE(widget->showsSkipOpening());
  EXPECT_FALSE(button("playerSkipOpening")->isVisible());
  at(32s);  // once per media
  EXPECT_FALSE(widget->showsSkipOpening());
}

TEST_F(VideoPlayerSkipTest, TheOpeningSkipNeverMovesBackwards) {
  // Resumed at 2:19 past a 30 s opening: no button, and a press that raced the
  // position leaves playback where it is.
  create(false, 139000);
  player().reportDuration(1500s);
  settle();
  at(139s);
  EXPECT_FALSE(widget->showsSkipOpening());
  EXPECT_FALSE(button("playerSkipOpening")->isVisible());
  const int seeks = player().count(Op::Seek);
  static_cast<QAbstractButton*>(button("playerSkipOpening"))->click();
  settle();
  EXPECT_EQ(player().count(Op::Seek), seeks);
  EXPECT_EQ(player().state().position, std::chrono::microseconds(139s));

  // Back inside the opening by hand while its 30 s last, the button is offered again.
  clock->advance(10s);
  at(12s);
  EXPECT_TRUE(button("playerSkipOpening")->isVisible());
  delete std::exchange(widget, nullptr);
  settle();

  // From the start, the button goes once playback reaches the opening's end, 30 s or not.
  struct Case {
    std::chrono::milliseconds position;
    bool shown;
  };
  const std::vector<Case> cases{{5s, true}, {29999ms, true}, {30s, false}, {31s, false}};
  create(false);
  player().reportDuration(1500s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position.count());
    at(c.position);
    EXPECT_EQ(widget->showsSkipOpening(), c.shown);
    EXPECT_EQ(button("playerSkipOpening")->isVisible(), c.shown);
  }
}

TEST_F(VideoPlayerSkipTest, ASeriesOffersTheEndingNearTheEndAndTheOpeningForItsFirstSeconds) {
  // Three-minute episodes resumed near the end: the ending only, the opening lies behind.
  create(true, 150000);
  player().reportDuration(180s);
  settle();
  at(151s);
  EXPECT_TRUE(button("playerSkipEnding")->isVisible());
  EXPECT_FALSE(button("playerSkipOpening")->isVisible());
  clock->advance(30s);
  at(152s);
  EXPECT_FALSE(button("playerSkipOpening")->isVisible());
  EXPECT_TRUE(button("playerSkipEnding")->isVisible());
  delete std::exchange(widget, nullptr);
  settle();

  // From the start: the opening first, the ending later.
  create(true);
  player().reportDuration(180s);
  at(5s);
  EXPECT_TRUE(button("playerSkipOpening")->isVisible());
  EXPECT_FALSE(button("playerSkipEnding")->isVisible());
  clock->advance(30s);
  at(125s);
  EXPECT_FALSE(button("playerSkipOpening")->isVisible());
  EXPECT_TRUE(button("playerSkipEnding")->isVisible());
  delete std::exchange(widget, nullptr);
  settle();

  // A clip shorter than opening and ending together lies in both.
  create(true);
  player().reportDuration(50s);
  at(5s);
  EXPECT_TRUE(button("playerSkipOpening")->isVisible());
  EXPECT_TRUE(button("playerSkipEnding")->isVisible());
}

TEST_F(VideoPlayerSkipTest, PressingTheOpeningButtonSeeksToTheOpeningsEnd) {
  store({45, 60, false, false});
  create();
  player().reportDuration(1500s);
  at(20s);
  ASSERT_TRUE(widget->showsSkipOpening());
  const int before = player().count(Op::Seek);
  static_cast<QAbstractButton*>(button("playerSkipOpening"))->click();
  settle();
  EXPECT_EQ(player().count(Op::Seek), before + 1);
  EXPECT_EQ(player().state().position, std::chrono::microseconds(45s));
  EXPECT_FALSE(widget->showsSkipOpening());
}

TEST_F(VideoPlayerSkipTest, ALiveChannelFollowsTheDefaultKeysLikeAnyVideo) {
  // The live page passes no video id and no next episode: the default keys apply, and the
  // opening button shows for 30 s after each channel starts.
  createLive();
  at(2s);
  EXPECT_TRUE(widget->showsSkipOpening());
  EXPECT_TRUE(button("playerSkipOpening")->isVisible());
  EXPECT_FALSE(button("playerSkipEnding")->isVisible());
  clock->advance(30s);
  at(32s);
  EXPECT_FALSE(button("playerSkipOpening")->isVisible());
  // The next channel opens its own window.
  VideoPlayerParameters next = widget->parameters();
  next.url = QStringLiteral("https://site.test/live/b");
  widget->setParameters(std::move(next));
  settle();
  at(1s);
  EXPECT_TRUE(button("playerSkipOpening")->isVisible());
  EXPECT_EQ(player().count(Op::Seek), 0);

  // With the automatic skip among the default keys the rule skips on a channel too.
  testing::expectValue(service->save(std::nullopt, {30, 60, true, true}));
  delete std::exchange(widget, nullptr);
  settle();
  createLive();
  at(1200ms);
  EXPECT_EQ(player().count(Op::Seek), 1);
  EXPECT_FALSE(widget->showsSkipOpening());
}

TEST_F(VideoPlayerSkipTest, AutomaticOpeningSkipAtWholeSecondsOnlyOnce) {
  store({30, 60, true, false});
  create();
  player().reportDuration(1500s);
  at(500ms);
  EXPECT_EQ(player().count(Op::Seek), 0);
  EXPECT_FALSE(widget->showsSkipOpening());  // no button while skipping by itself
  at(1200ms);
  EXPECT_EQ(player().count(Op::Seek), 1);
  EXPECT_EQ(player().state().position, std::chrono::microseconds(30s));
  at(10s);  // a seek back by hand
  settle();
  EXPECT_EQ(player().count(Op::Seek), 1);
}

TEST_F(VideoPlayerSkipTest, AutomaticEndingSkipRequestsTheNextEpisodeOnceAndNoCompletion) {
  store({30, 60, false, true});
  create();
  player().reportDuration(1500s);
  at(1439s);
  EXPECT_EQ(nextEpisodes, 0);
  at(1440s);
  EXPECT_EQ(nextEpisodes, 1);
  at(1450s);
  clock->advance(5s);
  player().reportCompleted(true);
  settle();
  EXPECT_EQ(nextEpisodes, 1);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(widget->showsSkipEnding());
}

TEST_F(VideoPlayerSkipTest, ShortClipNeverSkipsByItselfButShowsTheEndingButtonThroughout) {
  store({30, 60, false, true});
  create();
  player().reportDuration(50s);
  at(1s);
  EXPECT_TRUE(widget->showsSkipEnding());
  EXPECT_TRUE(button("playerSkipEnding")->isVisible());
  at(49s);
  EXPECT_EQ(nextEpisodes, 0);
  static_cast<QAbstractButton*>(button("playerSkipEnding"))->click();
  settle();
  EXPECT_EQ(nextEpisodes, 1);
  EXPECT_FALSE(widget->showsSkipEnding());
}

TEST_F(VideoPlayerSkipTest, WithoutANextEpisodeNeitherEndingButtonNorSkip) {
  store({30, 60, false, true});
  create(false);
  player().reportDuration(1500s);
  at(1460s);
  EXPECT_FALSE(widget->showsSkipEnding());
  EXPECT_EQ(nextEpisodes, 0);
}

TEST_F(VideoPlayerSkipTest, TimeTexts) {
  const std::pair<int, const char*> cases[] = {
      {0, "关闭"}, {45, "45秒"}, {60, "1分钟"}, {90, "1分30秒"}, {300, "5分钟"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(SkipSettingsDialog::timeText(seconds), text);
}

TEST_F(VideoPlayerSkipTest, DialogSavesResetsAndReportsAFailedSave) {
  store({30, 60, true, false});  // one switch only: the dialog's switch starts off
  create();
  player().reportDuration(1500s);
  settle();
  widget->showSkipSettingsDialog();
  settle();
  ASSERT_TRUE(find(QStringLiteral("skipSettingsDialog")));
  EXPECT_FALSE(find<QCheckBox>(QStringLiteral("skipSettingsAuto"))->isChecked());
  find<QSlider>(QStringLiteral("skipOpeningSlider"))->setValue(45);
  find<QSlider>(QStringLiteral("skipEndingSlider"))->setValue(90);
  EXPECT_EQ(find<QLabel>(QStringLiteral("skipOpeningText"))->text(), "45秒");
  EXPECT_EQ(find<QLabel>(QStringLiteral("skipEndingText"))->text(), "1分30秒");
  find<QAbstractButton>(QStringLiteral("skipSettingsReset"))->click();
  EXPECT_EQ(find<QLabel>(QStringLiteral("skipOpeningText"))->text(), "30秒");
  EXPECT_EQ(find<QLabel>(QStringLiteral("skipEndingText"))->text(), "1分钟");
  find<QSlider>(QStringLiteral("skipOpeningSlider"))->setValue(45);
  find<QCheckBox>(QStringLiteral("skipSettingsAuto"))->setChecked(true);
  EXPECT_EQ(find<QLabel>(QStringLiteral("skipSettingsNotice"))->text(),
            "开启后播放时将自动跳过片头和片尾");
  find<QAbstractButton>(QStringLiteral("skipSettingsSave"))->click();
  EXPECT_TRUE(QTest::qWaitFor([this] { return !find(QStringLiteral("skipSettingsDialog")); }, testing::kWaitLimitMs));
  // The values take effect once the file is written.
  EXPECT_TRUE(QTest::qWaitFor(
      [this] { return widget->skipState().settings().openingSeconds == 45; }, testing::kWaitLimitMs));
  settle();
  EXPECT_EQ(testing::expectValue(service->load(QStringLiteral("42"))),
            (VideoSkipSettings{45, 60, true, true}));
  EXPECT_EQ(widget->skipState().settings().openingSeconds, 45);
  EXPECT_TRUE(widget->skipState().settings().autoSkipEnding);
  // With the switch on, playing inside the opening skips it at the next position.
  at(2s);
  EXPECT_EQ(player().state().position, std::chrono::microseconds(45s));

  // A failing save brings the dialog back with its values, under the message for 4 s; the
  // component keeps what is stored.
  const QString target = *service->_fileFor(QStringLiteral("42"));
  QFile::remove(target);
  QDir().mkpath(target + "/blocked");
  widget->showSkipSettingsDialog();
  settle();
  find<QSlider>(QStringLiteral("skipEndingSlider"))->setValue(120);
  find<QAbstractButton>(QStringLiteral("skipSettingsSave"))->click();
  EXPECT_TRUE(QTest::qWaitFor(
      [this] { return widget->findChild<PlayerLayers*>()->snackBarText() == "保存失败，请重试"; }, testing::kWaitLimitMs));
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(find(QStringLiteral("skipSettingsDialog")));
  EXPECT_EQ(find<QLabel>(QStringLiteral("skipEndingText"))->text(), "2分钟");
  EXPECT_EQ(widget->skipState().settings().endingSeconds, 60);
}

// A failed save brings its dialog back only where it still means what it did:
// for the video it was saved from and with no other dialog open. Otherwise the
// message alone says that the save failed. Either way the message is drawn
// over any dialog.
TEST_F(VideoPlayerSkipTest, AFailedSaveReopensTheDialogOnlyForItsVideoAndOverNoOtherDialog) {
  ThemeController theme;
  QPointer<ModalOverlay> windowDialog;
  struct Case {
    const char* name;
    std::function<void()> meanwhile;  // between the click on 保存 and the failure
    bool reopened;
    const char* message;
    const char* stillShown;  // the dialog opened meanwhile
  };
  const Case cases[] = {
      {"nothing else happened", [] {}, true, "保存失败，请重试", nullptr},
      {"the player moved on to another video",
       [this] {
         VideoPlayerParameters next = widget->parameters();
         next.videoId = QStringLiteral("43");
         next.url = QStringLiteral("https://site.test/play/b");
         widget->setParameters(std::move(next));
       },
       false, "跳过片头片尾设置保存失败", nullptr},
      {"the options sheet opened", [this] { widget->showPlaybackOptions(); }, false,
       "跳过片头片尾设置保存失败", "playbackOptionsSheet"},
      {"a dialog of the window opened",
       [this, &theme, &windowDialog] {
         windowDialog = new ModalOverlay(&window, theme, true, 400);
         windowDialog->setObjectName(QStringLiteral("windowDialog"));
         windowDialog->open();
       },
       false, "跳过片头片尾设置保存失败", "windowDialog"},
  };
  const QString target = *service->_fileFor(QStringLiteral("42"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    create();
    QFile::remove(target);
    QDir().mkpath(target + "/blocked");
    widget->showSkipSettingsDialog();
    settle();
    ASSERT_TRUE(find(QStringLiteral("skipSettingsDialog")));
    find<QSlider>(QStringLiteral("skipEndingSlider"))->setValue(120);
    find<QAbstractButton>(QStringLiteral("skipSettingsSave"))->click();
    c.meanwhile();
    auto* layers = widget->findChild<PlayerLayers*>();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !layers->snackBarText().isEmpty(); },
                                testing::kWaitLimitMs));
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(layers->snackBarText().toStdString(), c.message);
    EXPECT_EQ(find(QStringLiteral("skipSettingsDialog")) != nullptr, c.reopened);
    if (c.reopened) EXPECT_EQ(find<QLabel>(QStringLiteral("skipEndingText"))->text(), "2分钟");
    if (c.stillShown) EXPECT_TRUE(find(QString::fromLatin1(c.stillShown)));
    EXPECT_TRUE(testing::messageDrawnOnTop(window, find<QLabel>(QStringLiteral("playerSnackBar"))));

    // Dialogs of the player lie in the window and outlive it.
    qDeleteAll(window.findChildren<PlayerModal*>());
    delete windowDialog;
    delete widget;
    widget = nullptr;
    settle();
    QDir(target).removeRecursively();
  }
}

}  // namespace
}  // namespace vorn
