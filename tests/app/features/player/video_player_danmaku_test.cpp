// The player component's danmaku on fake engine players: the document a switch loads, the
// overlay that follows the engine's position and the window's enabled setting, and the pill.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app/qstring_printer.h"
#include "app/services/danmaku/danmaku_settings_service.h"
#include "app/services/session/session_test_support.h"
#include "app/features/player/danmaku_overlay.h"
#include "app/features/player/danmaku_toggle_button.h"
#include "app/features/player/player_test_support.h"
#include "app/features/player/video_player_danmaku.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::TwoWindows;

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

}  // namespace
}  // namespace vorn
