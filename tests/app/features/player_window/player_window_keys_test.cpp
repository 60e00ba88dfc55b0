// The player window's keys, through the window's own start-up: the title
// bar's buttons never take them, and when the player's danmaku dialog closes
// the player has them back, so Space and the arrows neither maximise nor
// close the window. A click anywhere in the side panel leaves them with the
// player too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <utility>

#include "app/app_context.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/detail/detail_screen_state.h"
#include "app/features/player/video_player_widget.h"
#include "app/features/player_window/opened_player_window.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/player_window/player_window_screen.h"
#include "app/features/player_window/player_window_title_bar.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/window_by_name.h"
#include "app/features/shell/zelk_desktop_app.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/services/windows/player_window_service.h"
#include "app/theme/theme_controller.h"
#include "app/ui/window_keys.h"
#include "platform/async/completion.h"
#include "platform/engine/engine.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/video_view.h"
#include "platform/windows/window_method_call.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::waitUntil;

// The main window's answer to a call, once the gate has opened.
QCoro::Task<Json> answerOnceTheGateOpens(platform::Completion<void> gate,
                                         platform::WindowMethodHandler answer,
                                         platform::WindowMethodCall call) {
  co_await gate;
  QCoro::Task<Json> answering = answer(call);
  co_return co_await std::move(answering);
}

class PlayerWindowKeysTest : public testing::CatalogueShellFixture {
 public:
  // The player window on "The Quiet Archivist", signed in, active, its player made.
  void openSignedIn() {
    const int main = openMainWindow();
    main_ = main;
    saveDemoTokens(*contextOf(main));
    root_ = testing::openPlayerWindowOn(
        *contextOf(main), Json{{"vod_id", 1017}, {"vod_name", "The Quiet Archivist"}});
    ASSERT_NE(root_, nullptr);
    window_ = root_->window();
    player_ = testing::playerOnceReady(root_, [&](VideoPlayerWidget& player) {
      return player.state()._player && shown("episodeTile3");
    });
    ASSERT_NE(player_, nullptr);
    page_ = testing::detailPageOf(root_);
    ASSERT_TRUE(testing::activated(window_));
  }
  QWidget* shown(const char* name) const { return testing::shownIn(window_, name); }
  void click(const char* name) { testing::clickShownIn(window_, name); }
  void press(Qt::Key key) { testing::pressIn(window_, key); }
  // Space is the player's: it pauses or plays, and says so over the picture.
  bool spaceReachesThePlayer() {
    // An episode switch may be making the engine player anew.
    if (!waitUntil([&] {
          player_ = page_->player();
          return player_ && player_->state()._player;
        })) {
      return false;
    }
    player_->showOperationMessage(QStringLiteral("-"));
    press(Qt::Key_Space);
    const std::optional<QString> said = player_->operationMessage();
    return said == QStringLiteral("暂停播放") || said == QStringLiteral("继续播放");
  }

  int main_ = -1;
  PlayerWindowApp* root_ = nullptr;
  QWidget* window_ = nullptr;
  DetailScreen* page_ = nullptr;
  VideoPlayerWidget* player_ = nullptr;
};

TEST_F(PlayerWindowKeysTest, AfterTheDanmakuDialogTheKeysAreThePlayersNotTheTitleBars) {
  const int main = openMainWindow();
  PlayerWindowApp* root = testing::openPlayerWindowOn(
      *contextOf(main), Json{{"vod_id", 1014}, {"vod_name", "青瓷之约"}});
  ASSERT_NE(root, nullptr);
  QWidget* window = root->window();
  VideoPlayerWidget* player = testing::playerOnceReady(root, [](VideoPlayerWidget& made) {
    return made.findChild<QAbstractButton*>("danmakuSettingsButton") != nullptr;
  });
  ASSERT_NE(player, nullptr);

  auto* bar = root->findChild<PlayerWindowTitleBar*>(QStringLiteral("playerTitleBar"));
  ASSERT_NE(bar, nullptr);
  const QList<QAbstractButton*> buttons = bar->findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 3);  // minimise, maximise, close
  for (QAbstractButton* button : buttons) {
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
  }

  // The gear, hovered and clicked, then "确定".
  ASSERT_TRUE(testing::activated(window));
  QWidget* picture = player->videoView();
  QTest::mouseMove(picture, picture->rect().center());
  auto* gear = player->findChild<QAbstractButton*>("danmakuSettingsButton");
  QTest::mouseClick(gear, Qt::LeftButton, Qt::NoModifier, gear->rect().center());
  const auto dialogShown = [&] {
    QWidget* dialog = window->findChild<QWidget*>(QStringLiteral("danmakuSettingsOverlay"));
    return dialog && dialog->isVisible();
  };
  ASSERT_TRUE(waitUntil(dialogShown));
  auto* confirm = window->findChild<QAbstractButton*>(QStringLiteral("danmakuSettingsConfirm"));
  ASSERT_NE(confirm, nullptr);
  // On screen the press gives the button the keys, so they are inside the dialog as it goes.
  confirm->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(confirm, Qt::LeftButton, Qt::NoModifier, confirm->rect().center());
  ASSERT_TRUE(waitUntil([&] { return !dialogShown(); }));
  QTest::qWait(50);

  EXPECT_EQ(window->focusWidget(), player->videoView()->focusProxy());
  const Qt::WindowStates before = window->windowState();
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Space, Qt::Key_Right,
                            Qt::Key_Space}) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
  }
  QTest::qWait(50);
  EXPECT_EQ(window->windowState(), before);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(root->screen()->isClosing());

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Whatever the user clicks in the side panel, the next Space pauses or plays:
// no clicked control holds the keys, nor one the keys were passed on to when
// the clicked one was busy.
TEST_F(PlayerWindowKeysTest, AfterAClickInTheSidePanelSpaceIsThePlayers) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  struct Case {
    const char* name;
    std::function<void(PlayerWindowKeysTest&)> click;
  };
  const Case cases[] = {
      {"episode 4",
       [](PlayerWindowKeysTest& t) {
         t.click("episodeTile3");
         ASSERT_TRUE(waitUntil([&] { return t.page_->state().currentEpisodeIndex == 3; }));
       }},
      {"收藏",
       [](PlayerWindowKeysTest& t) {
         const bool before = t.page_->state().isFavorite;
         t.click("detailFavoriteButton");
         ASSERT_TRUE(waitUntil([&] { return t.page_->state().isFavorite != before; }));
       }},
      {"下载", [](PlayerWindowKeysTest& t) { t.click("detailDownloadButton"); }},
      {"分享", [](PlayerWindowKeysTest& t) { t.click("detailShareButton"); }},
      {"the 讨论 tab", [](PlayerWindowKeysTest& t) { t.click("detailTabDiscussion"); }},
      {"最新", [](PlayerWindowKeysTest& t) { t.click("commentSortNewest"); }},
      {"发表",
       [](PlayerWindowKeysTest& t) {
         t.click("commentInput");
         auto* input = qobject_cast<QPlainTextEdit*>(t.shown("commentInput"));
         ASSERT_NE(input, nullptr);
         ASSERT_TRUE(input->hasFocus());
         QTest::keyClicks(input, QStringLiteral("nice"));
         t.click("commentSubmit");
         ASSERT_TRUE(waitUntil([&] { return input->toPlainText().isEmpty(); }, testing::kWaitLimitMs));
       }},
      {"the 视频 tab", [](PlayerWindowKeysTest& t) { t.click("detailTabVideo"); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_NO_FATAL_FAILURE(test.click(*this));
    QCoreApplication::processEvents();
    EXPECT_TRUE(spaceReachesThePlayer());
    EXPECT_TRUE(spaceReachesThePlayer());
    // Nothing else took the key: the episode and the comment order stay.
    EXPECT_EQ(page_->state().currentEpisodeIndex, 3);
    EXPECT_EQ(page_->state().commentSort, QStringLiteral("newest"));
  }

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A side-panel control the user reached with Tab hands the keys to the player
// when it is disabled or hidden, not to the next control.
TEST_F(PlayerWindowKeysTest, AControlThatGoesAwayWithTheKeysHandsThemToThePlayer) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  for (const testing::ControlGoingAway& test : testing::kWaysAControlGoesAway) {
    SCOPED_TRACE(test.name);
    QWidget* download = shown("detailDownloadButton");
    ASSERT_NE(download, nullptr);
    download->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(download->hasFocus());
    test.takeAway(download);
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->focusWidget(), player_->videoView()->focusProxy());
    EXPECT_TRUE(spaceReachesThePlayer());
    testing::bringBack(download);
  }

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Enter, on the main keyboard or the keypad, and Space press the side-panel
// button that holds the keys; once the picture has them, Space is the player's.
TEST_F(PlayerWindowKeysTest, EnterAndSpacePressTheSidePanelButtonThatHoldsTheKeys) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  for (const testing::PressKey& key : testing::kButtonPressKeys) {
    SCOPED_TRACE(key.name);
    QWidget* favourite = shown("detailFavoriteButton");
    ASSERT_NE(favourite, nullptr);
    favourite->setFocus(Qt::TabFocusReason);
    const bool before = page_->state().isFavorite;
    testing::pressIn(window_, key.key, key.modifiers);
    EXPECT_TRUE(waitUntil([&] { return page_->state().isFavorite != before; }, testing::kWaitLimitMs));
    // The page may build the button anew for its new state.
    ASSERT_TRUE(waitUntil([&] { return shown("detailFavoriteButton") != nullptr; }));
  }
  QWidget* picture = player_->videoView();
  QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, picture->rect().center());
  EXPECT_TRUE(spaceReachesThePlayer());

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every control of the side panel that Tab reaches shows that it has the keys,
// on both of its tabs (发表 under the comment box among them) and in both themes.
TEST_F(PlayerWindowKeysTest, EveryControlTabReachesDrawsTheFocusMark) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  struct Tab {
    const char* button;
    const char* reached;
  };
  const Tab tabs[] = {{"detailTabVideo", "detailFavoriteButton"},
                      {"detailTabDiscussion", "commentSubmit"}};
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    expectValue(rootOf(main_)->setThemeMode(mode));
    ASSERT_TRUE(waitUntil([&] { return root_->theme().mode() == mode; }, testing::kWaitLimitMs));
    for (const Tab& tab : tabs) {
      SCOPED_TRACE(std::string(mode == ThemeMode::light ? "light, " : "dark, ") + tab.button);
      ASSERT_NO_FATAL_FAILURE(click(tab.button));
      ASSERT_TRUE(waitUntil([&] { return shown(tab.reached) != nullptr; }, testing::kWaitLimitMs));
      const QList<testing::TabStop> stops = testing::tabThrough(window_, 60);
      const QStringList reached = testing::namesOf(stops);
      EXPECT_TRUE(reached.contains(QString::fromLatin1(tab.reached)))
          << reached.join(QLatin1Char(' ')).toStdString();
      EXPECT_EQ(testing::unmarked(stops).join(QLatin1Char(' ')).toStdString(), "")
          << "reached: " << reached.join(QLatin1Char(' ')).toStdString();
    }
  }

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// In the player's danmaku dialog Tab goes round the dialog's own controls,
// never to the side panel behind it, and every control it reaches shows that
// it has the keys.
TEST_F(PlayerWindowKeysTest, InTheDanmakuDialogTabReachesOnlyItsControlsAndEachDrawsTheMark) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  QTest::mouseMove(player_->videoView(), player_->videoView()->rect().center());
  click("danmakuSettingsButton");
  ASSERT_TRUE(waitUntil([&] { return shown("danmakuSettingsOverlay") != nullptr; }));
  QWidget* dialog = shown("danmakuSettingsOverlay");
  const QList<testing::TabStop> stops = testing::tabThrough(window_, 60);
  const QStringList reached = testing::namesOf(stops);
  const std::string all = reached.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(reached.contains(QStringLiteral("danmakuSettingsConfirm"))) << all;
  QStringList behind;
  for (const QString& name : reached) {
    if (!dialog->findChild<QWidget*>(name)) behind.append(name);
  }
  EXPECT_EQ(behind.join(QLatin1Char(' ')).toStdString(), "") << "reached: " << all;
  EXPECT_EQ(testing::unmarked(stops).join(QLatin1Char(' ')).toStdString(), "") << "reached: " << all;

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An episode that ends starts the next one and the side panel is made anew for
// it: the keys stay on the control that held them, with its mark, so the Tab
// meant for 下载 reaches it.
TEST_F(PlayerWindowKeysTest, TheKeysStayWhereTheyWereAcrossAnEpisodeChange) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  WindowKeys::giveBack(window_);
  ASSERT_NE(testing::tabTo(window_, "detailDownloadButton", 60), nullptr);
  testing::pressIn(window_, Qt::Key_Tab, Qt::ShiftModifier);
  QCoreApplication::processEvents();
  ASSERT_NE(window_->focusWidget(), nullptr);
  const std::string held = window_->focusWidget()->objectName().toStdString();
  const auto holderName = [&] {
    QWidget* holder = window_->focusWidget();
    return holder ? holder->objectName().toStdString() : std::string();
  };

  const std::int64_t episode = page_->state().currentEpisodeIndex;
  ASSERT_TRUE(player_->parameters().onCompleted);
  player_->parameters().onCompleted();
  ASSERT_TRUE(waitUntil([&] { return page_->state().currentEpisodeIndex == episode + 1; },
                        testing::kWaitLimitMs));
  ASSERT_TRUE(waitUntil([&] { return holderName() == held; }, testing::kWaitLimitMs))
      << "held by " << holderName();
  EXPECT_EQ(testing::showsItHasTheKeys(window_->focusWidget()), true);
  press(Qt::Key_Tab);
  QCoreApplication::processEvents();
  EXPECT_EQ(holderName(), "detailDownloadButton");

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Where Qt moves the keys by itself (the page of the side panel that held them
// replaced by the introduction and back, a control that held them hidden or
// disabled), they go to the player or to a control that shows it has them.
TEST_F(PlayerWindowKeysTest, KeysThatQtMovesGoToThePlayerOrShowWhereTheyWent) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  QWidget* picture = player_->videoView()->focusProxy();
  const auto expectTheKeysShown = [&](const char* step) {
    QCoreApplication::processEvents();
    QWidget* holder = window_->focusWidget();
    if (!holder || holder == picture) return;
    EXPECT_EQ(testing::showsItHasTheKeys(holder), true)
        << step << ": held by " << holder->metaObject()->className() << " "
        << holder->objectName().toStdString();
  };
  WindowKeys::giveBack(window_);
  ASSERT_NE(testing::tabTo(window_, "detailIntroLink", 60), nullptr);
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return shown("detailIntroCloseButton") != nullptr; }));
  expectTheKeysShown("the introduction opened");
  WindowKeys::giveBack(window_);
  ASSERT_NE(testing::tabTo(window_, "detailIntroCloseButton", 60), nullptr);
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return shown("detailIntroCloseButton") == nullptr; }));
  expectTheKeysShown("the introduction closed");

  for (const testing::ControlGoingAway& test : testing::kWaysAControlGoesAway) {
    for (const bool parent : {false, true}) {
      const std::string step = std::string(test.name) + (parent ? ", its row" : "");
      WindowKeys::giveBack(window_);
      QWidget* share = testing::tabTo(window_, "detailShareButton", 60);
      ASSERT_NE(share, nullptr) << step;
      QWidget* away = parent ? share->parentWidget() : share;
      test.takeAway(away);
      expectTheKeysShown(step.c_str());
      testing::bringBack(away);
    }
  }

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "确定" in the danmaku dialog closes it while the main window has answered none of the
// relayed writes: the keys are the player's at once, and the main window stores the settings
// once it answers.
TEST_F(PlayerWindowKeysTest, TheDanmakuDialogClosesBeforeTheMainWindowAnswersItsWrites) {
  ASSERT_NO_FATAL_FAILURE(openSignedIn());
  platform::Engine* mainEngine = registry().engine(main_);
  ASSERT_NE(mainEngine, nullptr);
  const platform::WindowMethodHandler answer = mainEngine->windowMethodHandler();
  platform::Completion<void> gate;
  const auto heldWrites = std::make_shared<int>(0);
  mainEngine->setWindowMethodHandler(
      [answer, gate, heldWrites](const platform::WindowMethodCall& call) {
        if (call.method != window_method::kMainPreferenceSet) return answer(call);
        ++*heldWrites;
        return answerOnceTheGateOpens(gate, answer, call);
      });
  const auto stored = [&] {
    return contextOf(main_)->preferences().store()->get("danmaku_display_mode");
  };

  QTest::mouseMove(player_->videoView(), player_->videoView()->rect().center());
  click("danmakuSettingsButton");
  ASSERT_TRUE(waitUntil([&] { return shown("danmakuSettingsOverlay") != nullptr; }));
  click("danmakuModeBottom");
  click("danmakuSettingsConfirm");
  EXPECT_TRUE(waitUntil([&] { return shown("danmakuSettingsOverlay") == nullptr; }));
  EXPECT_TRUE(spaceReachesThePlayer());
  // The first relayed write has reached the main window and waits there; the others wait
  // behind it in the player window.
  EXPECT_TRUE(waitUntil([&] { return *heldWrites == 1; }));
  EXPECT_TRUE(stored() != Json(3));

  gate.complete();
  EXPECT_TRUE(waitUntil([&] { return stored() == Json(3); }));

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vorn
