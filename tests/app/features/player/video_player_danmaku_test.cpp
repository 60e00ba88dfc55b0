// The player component's danmaku on fake engine players: the document a switch loads, the
// overlay that follows the engine's position and the window's enabled setting, and the pill.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

#include "app/qstring_printer.h"
#include "app/services/danmaku/danmaku_settings_service.h"
#include "app/services/session/session_test_support.h"
#include "app/services/preferences/desktop_font_settings.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/features/player/danmaku_drawn_text.h"
#include "app/features/player/danmaku_overlay.h"
#include "app/features/player/danmaku_settings_dialog.h"
#include "app/features/player/danmaku_toggle_button.h"
#include "app/features/player/player_test_support.h"
#include "app/features/player/video_player_danmaku.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/controls/seek_bar.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::FakeMediaPlayer;
using testing::TwoWindows;

// The comments as the service sends them: [time, position (0 scrolling, 1 top, 2 bottom),
// colour, size, text].
QByteArray danmakuDocumentBytesOf(const std::vector<DanmakuItem>& items) {
  QStringList entries;
  for (const DanmakuItem& item : items) {
    const int position = item.position() == u"top" ? 1 : item.position() == u"bottom" ? 2 : 0;
    entries << QStringLiteral("[%1, %2, %3, 25, \"%4\"]")
                   .arg(item.timeSeconds())
                   .arg(position)
                   .arg(item.color())
                   .arg(item.text());
  }
  return (QLatin1Char('[') + entries.join(QLatin1Char(',')) + QLatin1Char(']')).toUtf8();
}

std::vector<QString> textsOf(const DanmakuDocumentPtr& document) {
  std::vector<QString> texts;
  for (const DanmakuItem& item : document->items()) texts.push_back(item.text());
  return texts;
}

class VideoPlayerDanmakuTest : public ::testing::Test, public testing::PlayerEnvironmentFixture {
 protected:
  VideoPlayerDanmakuTest() {
    environment.fetchDanmaku = [this](QString videoUrl) -> QCoro::Task<platform::HttpResponse> {
      requested.push_back(videoUrl);
      platform::HttpResponse reply;
      reply.statusCode = 200;
      reply.body = documents.value(videoUrl);
      co_return reply;
    };
    environment.danmakuSettings = &settings;
    documents["ep1"] = R"([[0.1, 1, 25, 16777215, "一集开场"], [0.2, 1, 25, 255, "第二条"]])";
    documents["ep2"] = R"([[0.1, 1, 25, 16777215, "二集"]])";
  }

  static VideoPlayerParameters parametersFor(const QString& episode) {
    VideoPlayerParameters parameters;
    parameters.url = QStringLiteral("/media/") + episode + QStringLiteral(".mp4");
    parameters.sourceCode = QStringLiteral("OFFLINE");
    parameters.autoPlay = true;
    parameters.danmakuVideoUrl = episode;
    parameters.useDanmakuCloudParse = true;
    return parameters;
  }

  void create(VideoPlayerParameters parameters) {
    widget = std::make_unique<VideoPlayerWidget>(std::move(parameters), environment);
    widget->resize(640, 360);
    widget->show();
    settle();
  }
  // Turns the event loop until `done` holds (fetches and reads finish on it).
  static bool settleUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor([&] {
      settle();
      return done();
    }, 3000);
  }
  static void settle() { testing::ManualPlayerClock::settle(); }
  void save(bool enabled) {
    QCoro::Task<void> saving = settings.save(settings.settings().copyWith({.enabled = enabled}));
    Q_UNUSED(saving);
    settle();
  }

  TwoWindows windows;
  DanmakuSettingsService settings{*windows.main.preferences};
  QMap<QString, QByteArray> documents;
  std::vector<QString> requested;
  std::unique_ptr<VideoPlayerWidget> widget;
};

TEST_F(VideoPlayerDanmakuTest, SwitchInstallsTheDocumentAndTheOverlayFollowsPositionAndSetting) {
  create(parametersFor("ep1"));
  VideoPlayerDanmaku& danmaku = widget->danmaku();
  ASSERT_TRUE(settleUntil([&] { return danmaku.document()->items().size() == 2; }));
  EXPECT_EQ(requested, std::vector<QString>{"ep1"});
  auto* overlay = qobject_cast<DanmakuOverlay*>(widget->danmakuLayer());
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->parameters().document, danmaku.document());
  EXPECT_EQ(overlay->parameters().position, &danmaku.position());

  // The engine's position moves the overlay's clock and launches what is due.
  players.back()->reportPosition(500ms);
  settle();
  EXPECT_EQ(danmaku.position().value(), 0.5);
  EXPECT_EQ(overlay->active().size(), 2u);

  // The rate reaches the overlay.
  players.back()->reportRate(1.5);
  settle();
  EXPECT_EQ(overlay->parameters().rate, 1.5);

  // Danmaku off in the window: no overlay; on again: a new one over the same document.
  save(false);
  EXPECT_EQ(widget->danmakuLayer(), nullptr);
  save(true);
  overlay = qobject_cast<DanmakuOverlay*>(widget->danmakuLayer());
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->parameters().document, danmaku.document());
  EXPECT_TRUE(overlay->parameters().settings.enabled);

  // The next episode: the old comments go at once, the new document follows.
  widget->setParameters(parametersFor("ep2"));
  EXPECT_EQ(danmaku.document(), DanmakuDocument::empty());
  EXPECT_EQ(danmaku.position().value(), 0.0);
  EXPECT_EQ(overlay->parameters().document, DanmakuDocument::empty());
  ASSERT_TRUE(settleUntil([&] { return !danmaku.document()->items().empty(); }));
  EXPECT_EQ(textsOf(danmaku.document()), std::vector<QString>{"二集"});
  EXPECT_EQ(overlay->parameters().document, danmaku.document());
}

TEST_F(VideoPlayerDanmakuTest, PillSwitchesEveryPlayerOfTheWindowAndTheSettingsButtonFollows) {
  create(parametersFor("ep1"));
  VideoPlayerWidget second(parametersFor("ep2"), environment);
  second.resize(640, 360);
  second.show();
  settle();
  struct Buttons {
    DanmakuToggleButton* pill;
    QAbstractButton* settings;
  };
  const auto buttonsOf = [](VideoPlayerWidget& player) {
    return Buttons{player.findChild<DanmakuToggleButton*>("danmakuToggleButton"),
                   player.findChild<QAbstractButton*>("danmakuSettingsButton")};
  };
  for (VideoPlayerWidget* player : {widget.get(), &second}) {
    const Buttons buttons = buttonsOf(*player);
    ASSERT_NE(buttons.pill, nullptr);
    ASSERT_NE(buttons.settings, nullptr);
    EXPECT_TRUE(buttons.pill->isOn());
    EXPECT_FALSE(buttons.settings->isHidden());
  }

  QTest::mouseClick(buttonsOf(*widget).pill, Qt::LeftButton);
  settle();
  EXPECT_FALSE(settings.settings().enabled);
  for (VideoPlayerWidget* player : {widget.get(), &second}) {
    EXPECT_EQ(player->danmakuLayer(), nullptr);
    EXPECT_FALSE(buttonsOf(*player).pill->isOn());
    // The bar leaves the settings button out while danmaku are off.
    QAbstractButton* settingsButton = buttonsOf(*player).settings;
    EXPECT_TRUE(settingsButton == nullptr || settingsButton->isHidden());
  }
  ASSERT_TRUE(settleUntil([&] { return windows.storeFile().contains("danmaku_enabled"); }));
  EXPECT_EQ(windows.storeFile()["danmaku_enabled"], false);

  QTest::mouseClick(buttonsOf(second).pill, Qt::LeftButton);
  settle();
  EXPECT_NE(widget->danmakuLayer(), nullptr);
  EXPECT_NE(second.danmakuLayer(), nullptr);

  // The settings button opens the dialog over the player's window with the current settings.
  QTest::mouseClick(buttonsOf(*widget).settings, Qt::LeftButton);
  settle();
  EXPECT_NE(widget->window()->findChild<QWidget*>("danmakuSettingsOverlay"), nullptr);
}

// In a narrow player the bar has no room to spare: the pill keeps its width when the settings
// button comes and goes (the bar is built again with a new pill), so a second click where the
// first one went still finds it.
TEST_F(VideoPlayerDanmakuTest, ThePillKeepsItsWidthWhenToggledInANarrowPlayer) {
  create(parametersFor("ep1"));
  widget->resize(420, 240);
  settle();
  const auto pill = [&] {
    return widget->findChild<DanmakuToggleButton*>("danmakuToggleButton");
  };
  ASSERT_NE(pill(), nullptr);
  const int width = pill()->width();
  EXPECT_EQ(width, pill()->sizeHint().width());
  const QPoint spot = pill()->mapTo(widget.get(), pill()->rect().center());
  for (const bool enabled : {false, true, false}) {
    SCOPED_TRACE(enabled);
    QWidget* target = widget->childAt(spot);
    ASSERT_EQ(target, pill());
    QTest::mouseClick(target, Qt::LeftButton);
    settle();
    ASSERT_EQ(settings.settings().enabled, enabled);
    ASSERT_NE(pill(), nullptr);
    EXPECT_EQ(pill()->width(), width);
  }
}

TEST_F(VideoPlayerDanmakuTest, TheDanmakuLieOverTheControlsAndUnderThePlaybackOverlay) {
  create(parametersFor("ep1"));
  QWidget* danmaku = widget->danmakuLayer();
  ASSERT_NE(danmaku, nullptr);
  const QObjectList& layers = danmaku->parentWidget()->children();  // bottom first
  const auto place = [&](const QObject* layer) { return layers.indexOf(layer); };
  const QObject* overlay = danmaku->parentWidget()->findChild<QWidget*>("playerPlaybackOverlay");
  ASSERT_GE(place(widget->controls()), 0);
  EXPECT_LT(place(widget->controls()), place(danmaku));
  EXPECT_LT(place(danmaku), place(overlay));
  EXPECT_TRUE(danmaku->testAttribute(Qt::WA_TransparentForMouseEvents));
}


// In a window with the largest text size and bold text, inside both the opening and the ending
// of a short episode with a next one (both skip buttons show), a larger danmaku size brings back a full screen of a dense
// document: no two comments of one kind meet, and every comment lies above the seek bar and the
// control bar and clear of the skip buttons.
TEST_F(VideoPlayerDanmakuTest, CommentsStayApartAboveTheControlsAndClearOfTheSkipButtons) {
  ThemeController theme;
  theme.setTypography(Typography{DesktopFontFamily::fangYuan, DesktopFontWeight::bold,
                                 infoOf(DesktopFontScale::extraLarge).factor});
  environment.theme = &theme;
  documents["dense"] = danmakuDocumentBytesOf(testing::denseComments(0, 100, 30));
  VideoPlayerParameters parameters = parametersFor("dense");
  parameters.hasNextEpisode = true;
  parameters.onNextEpisode = [] {};
  create(std::move(parameters));
  AppTheme::applyToWindow(widget.get(), theme.theme());  // as the player window does
  widget->resize(960, 540);
  ASSERT_TRUE(settleUntil([&] { return widget->danmaku().document()->items().size() > 1000; }));
  FakeMediaPlayer& player = *players.back();
  player.reportDuration(80s);
  for (int ms = 20000; ms <= 26000; ms += 200) {
    player.reportPosition(std::chrono::milliseconds(ms));
    settle();
  }
  QWidget* opening = widget->findChild<QWidget*>("playerSkipOpening");
  QWidget* ending = widget->findChild<QWidget*>("playerSkipEnding");
  ASSERT_TRUE(opening->isVisible());
  ASSERT_TRUE(ending->isVisible());

  QCoro::Task<void> saving = settings.save(settings.settings().copyWith({.fontSize = 30}));
  Q_UNUSED(saving);
  settle();
  auto* overlay = qobject_cast<DanmakuOverlay*>(widget->danmakuLayer());
  ASSERT_NE(overlay, nullptr);
  ASSERT_EQ(overlay->parameters().settings.fontSize, 30);
  for (int pass = 0; pass < 12; ++pass) overlay->pass();  // the restore draws over passes

  const std::vector<testing::DrawnComment> drawn = testing::DrawnCommentReader().read(*overlay);
  const QString fault = testing::firstFault(drawn);
  EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
  std::map<DanmakuOverlay::Shown, int> kinds;
  for (const testing::DrawnComment& comment : drawn) ++kinds[comment.shown];
  EXPECT_GT(kinds[DanmakuOverlay::Shown::scrolling], 20);
  EXPECT_GT(kinds[DanmakuOverlay::Shown::top], 3);
  EXPECT_GT(kinds[DanmakuOverlay::Shown::bottom], 3);

  const auto* controls = widget->findChild<platform::DesktopControls*>();
  ASSERT_NE(controls, nullptr);
  const int seekBarTop = controls->seekBar()->mapTo(widget.get(), QPoint()).y();
  ASSERT_GT(seekBarTop, 400);
  for (const testing::DrawnComment& comment : drawn) {
    const QRect inPlayer(overlay->mapTo(widget.get(), comment.ink.topLeft()), comment.ink.size());
    EXPECT_LT(inPlayer.bottom(), seekBarTop) << comment.text.toStdString();
    EXPECT_FALSE(inPlayer.intersects(opening->geometry())) << comment.text.toStdString();
    EXPECT_FALSE(inPlayer.intersects(ending->geometry())) << comment.text.toStdString();
  }
}

// The settings dialog counts the lines the overlay shows: in the picture above the controls, at
// the size the text is drawn at.
TEST_F(VideoPlayerDanmakuTest, TheDialogCountsTheLinesTheOverlayShows) {
  ThemeController theme;
  theme.setTypography(Typography{DesktopFontFamily::system, DesktopFontWeight::regular,
                                 infoOf(DesktopFontScale::extraLarge).factor});
  environment.theme = &theme;
  create(parametersFor("ep1"));
  widget->resize(960, 540);
  settle();
  auto* overlay = qobject_cast<DanmakuOverlay*>(widget->danmakuLayer());
  ASSERT_NE(overlay, nullptr);
  const int lines = overlay->trackCount();
  ASSERT_LT(lines, DanmakuSettings::kMaxWindowLines);
  widget->danmaku().showSettingsDialog(widget.get());
  settle();
  auto* dialog = widget->findChild<DanmakuSettingsDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>("danmakuMaxLinesText")->text(),
            QStringLiteral("当前播放器最多 %1 行").arg(lines));
  dialog->findChild<QPushButton*>("danmakuSettingsCancel")->click();
  settle();
}

}  // namespace
}  // namespace vorn
