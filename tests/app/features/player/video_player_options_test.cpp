// The player's options, stored preferences, track choice and screenshots over
// a fake engine player, a hand-moved clock and a recorded preference store.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVBoxLayout>
#include <functional>

#include "app/qstring_printer.h"
#include "app/services/player/folder_picker.h"
#include "app/features/player/player_layers.h"
#include "app/features/player/player_message_drawn.h"
#include "app/features/player/player_preferences_support.h"
#include "app/features/player/player_test_support.h"
#include "app/theme/theme_controller.h"
#include "app/ui/modal_overlay.h"
#include "platform/media/video_view.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::FakeMediaPlayer;
using Op = FakeMediaPlayer::Operation;
using Json = vorn::Json;

// Answers the folder picker with a scripted outcome.
class ScriptedFolderPicker final : public FolderPicker {
 public:
  QCoro::Task<std::optional<QString>> pickFolder(QWidget*, QString title,
                                                 std::optional<QString> start) override {
    titles << title;
    starts << start.value_or(QStringLiteral("<none>"));
    if (failure) throw platform::Error(*failure);
    co_return answer;
  }
  std::optional<QString> answer;
  std::optional<QString> failure;
  QStringList titles;
  QStringList starts;
};

platform::MediaTrack track(const char* id, std::optional<QString> title = {},
                           std::optional<QString> language = {}) {
  return {QString::fromLatin1(id), std::move(title), std::move(language), QStringLiteral("aac")};
}

platform::MediaTracks tracksWith(QList<platform::MediaTrack> audio,
                                 QList<platform::MediaTrack> subtitle) {
  platform::MediaTracks tracks;
  tracks.audio += audio;
  tracks.subtitle += subtitle;
  return tracks;
}

class VideoPlayerOptionsTest : public ::testing::Test,
                               public testing::PlayerEnvironmentFixture,
                               public testing::PlayerPreferencesFixture {
 protected:
  VideoPlayerOptionsTest() {
    environment.preferences = &preferences;
    environment.folderPicker = picker;
    environment.folders = platform::StandardFolders::under(root.path());
    window.resize(800, 450);
    new QVBoxLayout(&window);
  }
  ~VideoPlayerOptionsTest() override {
    delete widget;
    settle();
  }

  void create(std::optional<QString> title = QStringLiteral("某剧 · 第3集")) {
    VideoPlayerParameters p;
    p.url = QStringLiteral("https://site.test/play/a");
    p.sourceCode = QStringLiteral("src1");
    p.autoPlay = true;
    p.title = std::move(title);
    widget = new VideoPlayerWidget(std::move(p), environment);
    window.layout()->addWidget(widget);
    window.show();
    settle();
  }
  static void settle() { testing::ManualPlayerClock::settle(); }
  FakeMediaPlayer& player() { return *players.back(); }
  template <class W = QWidget>
  W* find(const QString& name) const {
    return testing::visibleChild<W>(window, name);
  }
  QString snackBar() const {
    return widget->findChild<PlayerLayers*>() ? widget->findChild<PlayerLayers*>()->snackBarText()
                                              : QString();
  }
  void click(const QString& name) {
    auto* button = find<QAbstractButton>(name);
    ASSERT_TRUE(button) << name.toStdString();
    button->click();
    settle();
  }
  QStringList folderEntries(const QString& folder) const {
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
  }

  QTemporaryDir root;
  std::shared_ptr<ScriptedFolderPicker> picker = std::make_shared<ScriptedFolderPicker>();
  QWidget window;
  VideoPlayerWidget* widget = nullptr;
};

struct StoredCase {
  const char* name;
  Json stored;
  double rate;
  double volume;
  const char* aspect;
  platform::VideoFit fit;
  const char* fullscreenKey;
  const char* screenshotKey;
};

TEST_F(VideoPlayerOptionsTest, StoredValuesAreTakenOnlyWithinTheirRanges) {
  const StoredCase cases[] = {
      {"rate 3.0 kept", Json{{"desktop_video_rate", 3.0}}, 3.0, 100, "自动",
       platform::VideoFit::Contain, "F", "S"},
      {"rate 150 refused", Json{{"desktop_video_rate", 150.0}}, 1.0, 100, "自动",
       platform::VideoFit::Contain, "F", "S"},
      {"volume 150 and an unknown fit ignored",
       Json{{"desktop_video_volume", 150.0}, {"desktop_video_fit", "zoom"}}, 1.0, 100, "自动",
       platform::VideoFit::Contain, "F", "S"},
      {"valid values", Json{{"desktop_video_volume", 40.0}, {"desktop_video_fit", "cover"},
                            {"desktop_video_aspect_ratio", "4:3"}, {"desktop_video_rate", 1.25}},
       1.25, 40, "4:3", platform::VideoFit::Cover, "F", "S"},
      {"keys swapped", Json{{"desktop_player_shortcuts", R"({"fullscreen": "S", "screenshot": "F"})"}},
       1.0, 100, "自动", platform::VideoFit::Contain, "S", "F"},
      {"keys not an object", Json{{"desktop_player_shortcuts", "[1]"}}, 1.0, 100, "自动",
       platform::VideoFit::Contain, "F", "S"},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    relay.store = c.stored;
    create();
    testing::expectValue(widget->whenSettingsLoaded());
    const auto& s = widget->state();
    EXPECT_TRUE(widget->preferenceState().loaded());
    EXPECT_DOUBLE_EQ(s._rate, c.rate);
    EXPECT_DOUBLE_EQ(s._volume, c.volume);
    EXPECT_EQ(widget->preferenceState().aspectRatio(), QString::fromUtf8(c.aspect));
    EXPECT_EQ(widget->preferenceState().videoFit(), c.fit);
    EXPECT_EQ(widget->videoView()->settings().fit, c.fit);
    ASSERT_EQ(widget->shortcuts().size(), 7u);
    for (const auto& [action, key] : widget->shortcuts()) {
      if (action == QLatin1String("fullscreen")) EXPECT_EQ(key, QString::fromLatin1(c.fullscreenKey));
      if (action == QLatin1String("screenshot")) EXPECT_EQ(key, QString::fromLatin1(c.screenshotKey));
    }
    // The player that was created gets the stored rate.
    EXPECT_DOUBLE_EQ(player().state().rate, c.rate);
    delete widget;
    widget = nullptr;
    settle();
  }
}

TEST_F(VideoPlayerOptionsTest, OptionsSheetShowsTheValuesAndItsChipsChange) {
  relay.store = Json{{"desktop_video_rate", 3.0}};
  create();
  player().reportWidth(1920);
  player().reportHeight(1080);
  settle();
  widget->showPlaybackOptions();
  settle();
  ASSERT_TRUE(find(QStringLiteral("playbackOptionsSheet")));
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(find<QAbstractButton>(QStringLiteral("optionsRate_%1").arg(i))->isChecked());
  }
  EXPECT_EQ(find<QAbstractButton>(QStringLiteral("optionsRate_0"))->text(), "0.5x");
  EXPECT_EQ(find<QAbstractButton>(QStringLiteral("optionsRate_2"))->text(), "1.0x");
  EXPECT_EQ(find<QAbstractButton>(QStringLiteral("optionsRate_5"))->text(), "2.0x");
  EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("optionsAspect_0"))->isChecked());
  EXPECT_EQ(find<QLabel>(QStringLiteral("optionsResolution"))->text(), "当前分辨率：1920x1080");
  EXPECT_EQ(find<QLabel>(QStringLiteral("optionsScreenshotFolder"))->text(), "截图保存位置：系统下载目录");

  relay.writes.clear();
  click(QStringLiteral("optionsRate_3"));  // 1.25x; the sheet closes at once
  EXPECT_FALSE(find(QStringLiteral("playbackOptionsSheet")));
  EXPECT_DOUBLE_EQ(widget->state()._rate, 1.25);
  EXPECT_EQ(relay.store["desktop_video_rate"], 1.25);

  // "原始" follows the picture; the fit reaches the view.
  testing::expectValue(widget->setAspectRatio(QStringLiteral("原始")));
  EXPECT_NEAR(*widget->videoView()->settings().aspectRatio, 16.0 / 9.0, 1e-9);
  testing::expectValue(widget->setVideoFit(platform::VideoFit::Fill));
  EXPECT_EQ(widget->videoView()->settings().fit, platform::VideoFit::Fill);
  EXPECT_EQ(relay.store["desktop_video_fit"], "fill");
  EXPECT_EQ(relay.store["desktop_video_aspect_ratio"], "原始");
}

TEST_F(VideoPlayerOptionsTest, RateNeedsAPlayerAndAnEngineThatTakesIt) {
  environment.createPlayer = immediateMediaPlayers([](const platform::MediaPlayerConfiguration&) {
    return std::shared_ptr<platform::MediaPlayer>();
  });
  create();
  testing::expectValue(widget->setRate(1.5));
  EXPECT_DOUBLE_EQ(widget->state()._rate, 1.0);
  EXPECT_TRUE(relay.writes.empty());
}

TEST_F(VideoPlayerOptionsTest, RefusedRateChangesAndStoresNothing) {
  create();
  relay.writes.clear();
  player().failNext(Op::SetRate, QStringLiteral("refused"));
  testing::expectValue(widget->setRate(1.5));
  EXPECT_DOUBLE_EQ(widget->state()._rate, 1.0);
  EXPECT_TRUE(relay.writes.empty());
}

TEST_F(VideoPlayerOptionsTest, SaveWritesTheSixKeysInOrderAndStopsAtTheFirstFailure) {
  create();
  relay.writes.clear();
  testing::expectValue(widget->savePreferences());
  EXPECT_EQ(relay.writes,
            (std::vector<std::string>{"desktop_video_rate", "desktop_video_volume",
                                      "desktop_video_aspect_ratio", "desktop_video_fit",
                                      "-desktop_screenshot_directory", "desktop_player_shortcuts"}));
  EXPECT_EQ(relay.store["desktop_player_shortcuts"].get<std::string>().substr(0, 21),
            R"({"playPause":"Space",)");

  relay.writes.clear();
  relay.failKey = "desktop_video_aspect_ratio";
  testing::expectValue(widget->savePreferences());
  EXPECT_EQ(relay.writes, (std::vector<std::string>{"desktop_video_rate", "desktop_video_volume",
                                                    "desktop_video_aspect_ratio"}));
}

TEST_F(VideoPlayerOptionsTest, TracksAreRestoredOncePerMediaAndAChoiceIsStored) {
  relay.store = Json{{"desktop_audio_track_id", "2"}, {"desktop_subtitle_track_id", "no"}};
  create();
  // A report without selectable tracks tries nothing yet.
  player().reportTracks(platform::MediaTracks{});
  settle();
  EXPECT_EQ(player().count(Op::SetAudioTrack), 0);
  const platform::MediaTracks reported =
      tracksWith({track("1", QStringLiteral("国语")), track("2", {}, QStringLiteral("eng"))},
                 {track("3", QStringLiteral("中文"))});
  player().reportTracks(reported);
  settle();
  EXPECT_EQ(player().state().audioTrackId, "2");
  EXPECT_EQ(player().state().subtitleTrackId, "no");
  // Once per media.
  player().reportTracks(tracksWith({track("1"), track("2")}, {}));
  player().reportTracks(reported);
  settle();
  EXPECT_EQ(player().count(Op::SetAudioTrack), 1);
  EXPECT_EQ(player().count(Op::SetSubtitleTrack), 1);

  // Both buttons show; the subtitle picker offers "关闭字幕" and the track.
  widget->showSubtitleTracks();
  settle();
  ASSERT_TRUE(find(QStringLiteral("trackRowOff")));
  EXPECT_TRUE(find(QStringLiteral("trackRowOff"))->property("current").toBool());
  EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("trackRow_3"))->text().endsWith("中文"));
  click(QStringLiteral("trackRow_3"));
  EXPECT_EQ(player().state().subtitleTrackId, "3");
  EXPECT_EQ(relay.store["desktop_subtitle_track_id"], "3");

  widget->showAudioTracks();
  settle();
  EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("trackRow_2"))->text().endsWith("eng"));
  click(QStringLiteral("trackRow_1"));
  EXPECT_EQ(relay.store["desktop_audio_track_id"], "1");
}

TEST_F(VideoPlayerOptionsTest, TrackLabelsAndPickersThatNeedMoreTracks) {
  EXPECT_EQ(VideoPlayerWidget::_trackLabel(QStringLiteral("  English "), QStringLiteral("eng"), 0), "English");
  EXPECT_EQ(VideoPlayerWidget::_trackLabel(QStringLiteral(" "), QStringLiteral(" eng"), 0), "eng");
  EXPECT_EQ(VideoPlayerWidget::_trackLabel(std::nullopt, std::nullopt, 1), "轨道 2");
  create();
  player().reportTracks(tracksWith({track("1")}, {}));
  settle();
  widget->showAudioTracks();
  widget->showSubtitleTracks();
  settle();
  EXPECT_FALSE(find(QStringLiteral("audioTrackSheet")));
  EXPECT_FALSE(find(QStringLiteral("subtitleTrackSheet")));
}

struct NameCase {
  std::optional<QString> title;
  qint64 positionMs;
  const char* expected;
};

TEST_F(VideoPlayerOptionsTest, ScreenshotNames) {
  const QDateTime at(QDate(2026, 12, 13), QTime(19, 5, 9));
  const NameCase cases[] = {
      {QStringLiteral("某剧 · 第3集"), 3725000, "vorn_某剧 · 第3集_01-02-05_20261213_190509"},
      {QStringLiteral(" a/b:c*d?e\"f<g>h|i\\j "), 0, "vorn_a_b_c_d_e_f_g_h_i_j_00-00-00_20261213_190509"},
      {std::nullopt, -5, "vorn_video_00-00-00_20261213_190509"},
      {QStringLiteral("   "), 360000000, "vorn_video_100-00-00_20261213_190509"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(VideoPlayerWidget::_screenshotBaseName(c.title, c.positionMs, at), c.expected);
  }
}

TEST_F(VideoPlayerOptionsTest, ScreenshotsAreNewFilesAndFailuresAreShown) {
  create(QStringLiteral("第 1 集"));
  player().setScreenshot(QByteArray("png bytes"));
  const QString downloads = environment.folders.downloads;
  for (int i = 0; i < 3; ++i) {
    testing::expectValue(widget->takeScreenshot());
    EXPECT_TRUE(snackBar().startsWith("截图已保存：")) << snackBar().toStdString();
  }
  const QStringList files = folderEntries(downloads);
  ASSERT_EQ(files.size(), 3);
  const QString base = files[0].chopped(4);
  EXPECT_EQ(files, (QStringList{base + ".png", base + "_1.png", base + "_2.png"}));
  EXPECT_TRUE(base.startsWith("vorn_第 1 集_00-00-00_"));
  EXPECT_EQ(*widget->operationMessage(), "截图已保存");
  EXPECT_EQ(snackBar(), "截图已保存：" + QDir(downloads).filePath(base + "_2.png"));

  player().setScreenshot(QByteArray());
  testing::expectValue(widget->takeScreenshot());
  EXPECT_EQ(*widget->operationMessage(), "截图失败");
  EXPECT_EQ(snackBar(), "截图失败：截图数据为空");
  EXPECT_EQ(folderEntries(downloads).size(), 3);
}

TEST_F(VideoPlayerOptionsTest, ScreenshotFolderFallsBackAndDropsAVanishedChoice) {
  const QString chosen = root.filePath("chosen");
  QDir().mkpath(chosen);
  relay.store = Json{{"desktop_screenshot_directory", chosen.toStdString()}};
  create();
  testing::expectValue(widget->whenSettingsLoaded());
  EXPECT_EQ(testing::expectValue(widget->screenshotDirectory()), chosen);
  QDir(chosen).removeRecursively();
  EXPECT_EQ(testing::expectValue(widget->screenshotDirectory()), environment.folders.downloads);
  EXPECT_FALSE(relay.store.contains("desktop_screenshot_directory"));
  EXPECT_FALSE(widget->preferenceState().screenshotDirectory());
  delete widget;
  widget = nullptr;
  environment.folders.downloads.clear();
  create();
  EXPECT_EQ(testing::expectValue(widget->screenshotDirectory()), environment.folders.documents);
}

TEST_F(VideoPlayerOptionsTest, FolderPickerOutcomes) {
  create();
  const QString chosen = root.filePath("shots");
  QDir().mkpath(chosen);
  struct Case {
    std::optional<QString> answer;
    std::optional<QString> failure;
    const char* message;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, ""},
      {QString(), std::nullopt, ""},
      {root.filePath("missing"), std::nullopt, "选择的目录不存在"},
      {std::nullopt, QStringLiteral("no dialog"), "选择截图保存目录失败：no dialog"},
      {chosen, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    picker->answer = c.answer;
    picker->failure = c.failure;
    testing::expectValue(widget->chooseScreenshotDirectory());
    const QString expected = c.message ? QString::fromUtf8(c.message)
                                       : QStringLiteral("截图保存目录已设置：") + chosen;
    EXPECT_EQ(snackBar(), expected);
  }
  EXPECT_EQ(relay.store["desktop_screenshot_directory"], chosen.toStdString());
  EXPECT_EQ(picker->titles.first(), "选择截图保存目录");
  testing::expectValue(widget->chooseScreenshotDirectory());
  EXPECT_EQ(picker->starts.last(), chosen);
}

// The folder is chosen from the options sheet, which stays open: the message
// that tells the outcome is drawn over the sheet and its barrier, its white
// text as white in the window as in the message alone.
TEST_F(VideoPlayerOptionsTest, AFolderMessageShowsOverTheOpenOptionsSheet) {
  create();
  const QString chosen = root.filePath("shots");
  QDir().mkpath(chosen);
  picker->answer = chosen;
  widget->showPlaybackOptions();
  settle();
  ASSERT_TRUE(find(QStringLiteral("playbackOptionsSheet")));
  click(QStringLiteral("optionsChooseScreenshotFolder"));
  const QString expected = QStringLiteral("截图保存目录已设置：") + chosen;
  ASSERT_TRUE(QTest::qWaitFor([&] { return snackBar() == expected; }, testing::kWaitLimitMs)) << snackBar().toStdString();
  ASSERT_TRUE(find(QStringLiteral("playbackOptionsSheet")));
  EXPECT_TRUE(testing::messageDrawnOnTop(window, find<QLabel>(QStringLiteral("playerSnackBar"))));
}

// A message shown before a dialog opens is not covered by it: neither by a
// sheet of the player nor by a dialog of the window, each over a barrier.
TEST_F(VideoPlayerOptionsTest, AMessageShownBeforeADialogOpensStaysOverIt) {
  create();
  ThemeController theme;
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
  };
  const Case cases[] = {
      {"the options sheet",
       [this] {
         widget->showPlaybackOptions();
         settle();
         return find(QStringLiteral("playbackOptionsSheet"));
       }},
      {"a dialog of the window",
       [this, &theme]() -> QWidget* {
         auto* dialog = new ModalOverlay(&window, theme, true, 400);
         dialog->open();
         return dialog;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    widget->findChild<PlayerLayers*>()->showSnackBar(QStringLiteral("弹幕设置已保存"), 60'000);
    settle();
    QWidget* dialog = c.open();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(testing::messageDrawnOnTop(window, find<QLabel>(QStringLiteral("playerSnackBar"))));
    delete dialog;
    settle();
  }
}

}  // namespace
}  // namespace vorn
