// The main window's keys, driven by clicks and keys on the real window: a
// clicked control never takes them, so a key pressed after a dialog closed
// opens nothing again; a control that loses them by going away hands them to
// nobody; and the title bar's search field has them only when the user gives
// them to it, so its drop-down never lies over the page by itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <functional>

#include "app/features/live/live_screen.h"
#include "app/features/messages/notification_screen.h"
#include "app/features/player/video_player_widget.h"
#include "app/features/search/search_dropdown.h"
#include "app/features/search/title_search_box.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/main_screen.h"
#include "app/features/shell/window_by_name.h"
#include "app/features/shell/window_exit_coordinator.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/session/auth_service.h"
#include "app/theme/theme_controller.h"
#include "app/drawn_colours.h"
#include "app/theme/app_theme.h"
#include "app/theme/search_metrics.h"
#include "app/ui/focus_mark.h"
#include "app/ui/modal_overlay.h"
#include "app/ui/window_keys.h"
#include "platform/engine/engine.h"
#include "platform/media/video_view.h"
#include "platform/windows/window_controller.h"
#include "support/catalogue/profile_scripts.h"
#include "support/config_document.h"
#include "support/reply_gate.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::waitUntil;

// The check behind "shows it has the keys": an outline counts; no change, or
// two drawings of different sizes (nothing compared), never does.
TEST(FocusMarkCheckTest, OnlyAnOutlineOnADrawingOfTheSameSizeCounts) {
  const auto drawing = [](QSize size, bool outlined) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    if (outlined) {
      QPainter painter(&image);
      painter.setPen(QPen(Qt::blue, 2));
      painter.drawRect(QRectF(image.rect()).adjusted(1, 1, -1, -1));
    }
    return image;
  };
  const QSize size(60, 24);
  const struct {
    const char* name;
    QImage with;
    QImage without;
    bool counts;
  } cases[] = {
      {"an outline", drawing(size, true), drawing(size, false), true},
      {"no change", drawing(size, false), drawing(size, false), false},
      {"a wider drawing without", drawing(size, true), drawing(size + QSize(4, 0), false), false},
      {"a taller drawing with", drawing(size + QSize(0, 4), true), drawing(size, false), false},
      {"nothing drawn", QImage(), QImage(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::differsByAnOutline(c.with, c.without), c.counts) << c.name;
  }
}

class MainWindowKeysTest : public testing::CatalogueShellFixture {
 public:
  // The main window, shown, active and with its home page ready.
  void open() {
    main_ = openMainWindow();
    screen_ = qobject_cast<MainScreen*>(rootOf(main_)->homePage());
    ASSERT_NE(screen_, nullptr);
    window_ = rootOf(main_)->window();
    ASSERT_TRUE(waitUntil([&] { return window_->isVisible() && screen_->isStartupReady(); }));
    ASSERT_TRUE(testing::activated(window_));
    box_ = screen_->findChild<TitleSearchBox*>(QStringLiteral("titleSearchBox"));
    ASSERT_NE(box_, nullptr);
  }

  ZelkDesktopApp* root() const { return rootOf(main_); }
  testing::FakeSystemTray* trayIcon() const { return trays.current(); }

  void signIn() {
    AuthService& auth = contextOf(main_)->auth();
    saveDemoTokens(*contextOf(main_));
    testing::expectValue(screen_->loadUserState());
    HistoryEntryFields entry;
    entry.videoId = QStringLiteral("1017");
    entry.title = QStringLiteral("The Quiet Archivist");
    entry.episodeTitle = QStringLiteral("第4集");
    entry.sourceCode = QStringLiteral("lanzhou");
    entry.positionMs = 125'000;
    entry.durationMs = 1'800'000;
    testing::expectValue(
        contextOf(main_)->playbackMemory().addToHistory(entry, auth.currentSession()));
    ASSERT_TRUE(waitUntil([&] { return screen_->isSignedIn(); }, testing::kWaitLimitMs));
  }

  // The shown widget of that name anywhere in the window.
  template <class T = QWidget>
  T* shown(const char* name) const {
    return testing::shownIn<T>(window_, name);
  }
  void click(const char* name) { testing::clickShownIn(window_, name); }
  void press(Qt::Key key) {
    testing::pressIn(window_, key);
    QCoreApplication::processEvents();
  }
  bool dialogShown(const char* name) const { return shown<ModalOverlay>(name) != nullptr; }
  bool anyDialogShown() const {
    for (ModalOverlay* dialog : window_->findChildren<ModalOverlay*>()) {
      if (dialog->isVisible()) return true;
    }
    return false;
  }

  // The field has no keys and its drop-down is closed.
  void expectSearchFieldLeftAlone(const std::string& step) const {
    QLineEdit* field = box_->field();
    EXPECT_FALSE(field->hasFocus()) << step;
    EXPECT_NE(window_->focusWidget(), field) << step;
    EXPECT_FALSE(box_->isDropdownOpen()) << step;
    EXPECT_FALSE(box_->dropdown() && box_->dropdown()->isVisible()) << step;
  }

  // The search box once the animations of its look have ended.
  QImage settledSearchBox() const {
    const QList<QVariantAnimation*> motions = box_->findChildren<QVariantAnimation*>();
    EXPECT_TRUE(waitUntil(
        [&] {
          return std::all_of(motions.begin(), motions.end(), [](const QVariantAnimation* motion) {
            return motion->state() == QAbstractAnimation::Stopped;
          });
        },
        testing::kWaitLimitMs));
    return box_->grab().toImage();
  }

  // With its field holding the keys, the search box draws its outline nearer
  // the accent than without, along nine tenths of its top and bottom edges.
  bool searchBoxOutlineFollowsTheKeys() {
    QLineEdit* field = box_->field();
    field->setFocus(Qt::TabFocusReason);
    const QImage with = settledSearchBox();
    WindowKeys::giveBack(field);
    const QImage without = settledSearchBox();
    if (with.size() != without.size() || with.isNull()) return false;
    const QColor accent = QColor::fromRgba(AppTheme::kAccent);
    const int top = (with.height() - metrics::search::kFieldHeight) / 2;
    const int left = metrics::search::kFieldInset + int(metrics::search::kFieldRadius);
    int nearer = 0;
    int edge = 0;
    for (const int y : {top, top + metrics::search::kFieldHeight - 1}) {
      for (int x = left; x < with.width() - left; ++x, ++edge) {
        if (testing::colourGap(with.pixelColor(x, y), accent) <
            testing::colourGap(without.pixelColor(x, y), accent)) {
          ++nearer;
        }
      }
    }
    return edge > 0 && nearer * 10 >= edge * 9;
  }

  int main_ = -1;
  MainScreen* screen_ = nullptr;
  QWidget* window_ = nullptr;
  TitleSearchBox* box_ = nullptr;
};

TEST_F(MainWindowKeysTest, TheSearchFieldHasTheKeysOnlyWhenTheUserGivesThem) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(signIn());
  expectSearchFieldLeftAlone("at start");

  struct Step {
    const char* name;
    std::function<void(MainWindowKeysTest&)> run;
  };
  const Step steps[] = {
      {"a theme switch from the title bar",
       [](MainWindowKeysTest& t) {
         const bool dark = t.root()->theme().theme().dark;
         t.click("themeToggleButton");
         ASSERT_TRUE(waitUntil([&] { return t.root()->theme().theme().dark != dark; }));
       }},
      {"the back arrow of a message",
       [](MainWindowKeysTest& t) {
         t.click("navItem9");
         auto* messages = t.screen_->findChild<NotificationScreen*>();
         ASSERT_NE(messages, nullptr);
         t.click("notificationCard0");
         ASSERT_TRUE(waitUntil([&] { return messages->detail() != nullptr; }, testing::kWaitLimitMs));
         t.click("notificationDetailBack");
         ASSERT_TRUE(waitUntil([&] { return messages->detail() == nullptr; }, testing::kWaitLimitMs));
       }},
      {"a restore from the tray",
       [](MainWindowKeysTest& t) {
         testing::expectValue(t.root()->exits().hideWindowAfterStoppingPlayback());
         ASSERT_FALSE(t.window_->isVisible());
         t.trayIcon()->pressLeft();
         ASSERT_TRUE(waitUntil([&] { return t.window_->isVisible(); }));
         // The offscreen platform keeps a hidden window as its focus window and so
         // reports no activation when it shows again: activate it as a desktop does.
         if (!t.window_->isActiveWindow()) QApplication::setActiveWindow(t.window_);
         ASSERT_TRUE(t.window_->isActiveWindow());
       }},
      {"a click into the field, then one on the sidebar",
       [](MainWindowKeysTest& t) {
         QLineEdit* field = t.box_->field();
         QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
         ASSERT_TRUE(field->hasFocus());
         ASSERT_TRUE(waitUntil([&] { return t.box_->isDropdownOpen(); }));
         t.click("navItem0");
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(step.run(*this));
    QCoreApplication::processEvents();
    expectSearchFieldLeftAlone(step.name);
    // A key pressed now types nowhere.
    press(Qt::Key_A);
    EXPECT_TRUE(box_->field()->text().isEmpty()) << step.name;
  }
}

// Whichever way a dialog closes, no key pressed after it reaches the control
// that opened it, nor the search field.
TEST_F(MainWindowKeysTest, AKeyAfterADialogClosedOpensNothingAgain) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(signIn());

  enum class Close { button, escape, outside };
  struct Case {
    const char* name;
    std::vector<const char*> openBy;  // clicked in turn
    const char* dialog;
    Close close;
    const char* closeButton;
  };
  const Case cases[] = {
      {"退出方式", {"settingsTile", "settingsItemClose"}, "closeBehaviourDialog", Close::button,
       "closeBehaviourCancel"},
      {"退出方式, saved", {"settingsTile", "settingsItemClose"}, "closeBehaviourDialog",
       Close::button, "closeBehaviourSave"},
      {"主题外观", {"settingsTile", "settingsItemAppearance"}, "themeSettingsDialog",
       Close::escape, nullptr},
      {"字体设置", {"settingsTile", "settingsItemFont"}, "fontDialog", Close::outside, nullptr},
      {"字体设置, applied", {"settingsTile", "settingsItemFont"}, "fontDialog", Close::button,
       "fontApply"},
      {"关于", {"settingsTile", "settingsItemAbout"}, "aboutDialog", Close::escape, nullptr},
      {"history delete", {"navItem6", "historyEntryDelete"}, "historyDeleteDialog", Close::button,
       "historyDeleteDialogCancel"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (const char* opener : test.openBy) ASSERT_NO_FATAL_FAILURE(click(opener));
    ASSERT_TRUE(waitUntil([&] { return dialogShown(test.dialog); }, testing::kWaitLimitMs));
    switch (test.close) {
      case Close::button:
        ASSERT_NO_FATAL_FAILURE(click(test.closeButton));
        break;
      case Close::escape:
        press(Qt::Key_Escape);
        break;
      case Close::outside:
        QTest::mouseClick(shown(test.dialog), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        break;
    }
    ASSERT_TRUE(waitUntil([&] { return !dialogShown(test.dialog); }, testing::kWaitLimitMs));
    QCoreApplication::processEvents();

    QWidget* holder = window_->focusWidget();
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(holder))
        << "held by " << (holder ? holder->objectName().toStdString() : "");
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space}) {
      press(key);
      EXPECT_FALSE(dialogShown(test.dialog));
    }
    expectSearchFieldLeftAlone(test.name);
  }
}

// The sign-in panel, closed by Escape and by a click beside it, leaves the keys
// with nobody: the sidebar's sign-in button is not pressed again.
TEST_F(MainWindowKeysTest, TheSignInPanelClosedLeavesTheKeysWithNobody) {
  ASSERT_NO_FATAL_FAILURE(open());
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "a click beside it");
    ASSERT_NO_FATAL_FAILURE(click("userAreaLogin"));
    ASSERT_TRUE(waitUntil([&] { return dialogShown("loginDialog"); }, testing::kWaitLimitMs));
    if (escape) {
      press(Qt::Key_Escape);
    } else {
      QTest::mouseClick(shown("loginDialog"), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    }
    ASSERT_TRUE(waitUntil([&] { return !dialogShown("loginDialog"); }, testing::kWaitLimitMs));
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Space}) {
      press(key);
      EXPECT_FALSE(dialogShown("loginDialog"));
    }
    expectSearchFieldLeftAlone(escape ? "Escape" : "a click beside it");
  }
}

// A control the user reached with Tab that is then disabled or hidden hands the
// keys to nobody, not to the next control of the window.
TEST_F(MainWindowKeysTest, AControlThatGoesAwayWithTheKeysHandsThemToNobody) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(click("settingsTile"));
  for (const testing::ControlGoingAway& test : testing::kWaysAControlGoesAway) {
    SCOPED_TRACE(test.name);
    QWidget* tile = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tile = shown("settingsItemClose")) != nullptr; }, testing::kWaitLimitMs));
    tile->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tile->hasFocus());
    test.takeAway(tile);
    QCoreApplication::processEvents();
    QWidget* holder = window_->focusWidget();
    EXPECT_TRUE(!holder || holder == rootOf(main_))
        << "handed to " << holder->metaObject()->className() << " "
        << holder->objectName().toStdString();
    press(Qt::Key_Space);
    EXPECT_FALSE(anyDialogShown());
    expectSearchFieldLeftAlone(test.name);
    testing::bringBack(tile);
  }
}

// The live page's player, given the keys by a press on its picture, keeps them
// when the channels and groups beside it, or the empty room of their lists, are
// clicked: Space stays its own.
TEST_F(MainWindowKeysTest, TheLivePlayerKeepsTheKeysAcrossClicksBesideIt) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(click("navItem4"));
  auto* live = qobject_cast<LiveScreen*>(screen_->page(4));
  ASSERT_NE(live, nullptr);
  VideoPlayerWidget* player = nullptr;
  // Space is the player's when it pauses or plays and says so over the picture.
  const auto spaceReachesThePlayer = [&] {
    if (!waitUntil([&] {
          player = live->player();
          return player && player->state()._player;
        })) {
      return false;
    }
    player->showOperationMessage(QStringLiteral("-"));
    press(Qt::Key_Space);
    const std::optional<QString> said = player->operationMessage();
    return said == QStringLiteral("暂停播放") || said == QStringLiteral("继续播放");
  };
  ASSERT_TRUE(waitUntil([&] { return live->player() != nullptr; }));
  QWidget* picture = live->player()->videoView();
  QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, picture->rect().center());
  ASSERT_TRUE(spaceReachesThePlayer());
  for (const char* beside : {"liveChannelTile1", "liveGroup1", "liveRecentEntry", "liveGroup0"}) {
    SCOPED_TRACE(beside);
    ASSERT_NO_FATAL_FAILURE(click(beside));
    QCoreApplication::processEvents();
    EXPECT_TRUE(spaceReachesThePlayer());
  }
  for (const char* list : {"liveGroupColumn", "liveChannelScroll"}) {
    SCOPED_TRACE(std::string("the empty room of ") + list);
    QWidget* area = shown(list);
    ASSERT_NE(area, nullptr);
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(4, area->height() - 4));
    QCoreApplication::processEvents();
    EXPECT_TRUE(spaceReachesThePlayer());
  }
}

// Every control that Tab reaches on the settings page, the sidebar's items and
// its settings cards among them, shows that it has the keys.
TEST_F(MainWindowKeysTest, EveryControlTabReachesDrawsTheFocusMark) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(click("settingsTile"));
  ASSERT_TRUE(waitUntil([&] { return shown("settingsItemExport") != nullptr; }, testing::kWaitLimitMs));
  const QList<testing::TabStop> stops = testing::tabThrough(window_, 80);
  const QStringList reached = testing::namesOf(stops);
  for (const char* name : {"navItem0", "navItem9", "settingsTile", "settingsItemPlayback",
                           "settingsItemExport"}) {
    EXPECT_TRUE(reached.contains(QString::fromLatin1(name)))
        << name << " not among " << reached.join(QLatin1Char(' ')).toStdString();
  }
  // The title bar's search field is a text field: it shows the keys by its
  // box's outline and its caret, not by the mark, and its own drawing widens
  // as the box's hint goes, so two grabs of it never compare.
  QStringList unmarked = testing::unmarked(stops);
  EXPECT_EQ(unmarked.removeAll(QStringLiteral("searchField")), 1) << "the search field was judged";
  EXPECT_EQ(unmarked.join(QLatin1Char(' ')).toStdString(), "")
      << "reached: " << reached.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(searchBoxOutlineFollowsTheKeys());
}

// A dialog opened from the control that Tab reached gives the keys back to it
// when it closes, and with them the mark: Space opens the dialog again.
TEST_F(MainWindowKeysTest, TheKeysComeBackFromADialogWithTheirMark) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(click("settingsTile"));
  ASSERT_TRUE(waitUntil([&] { return shown("settingsItemAbout") != nullptr; }, testing::kWaitLimitMs));
  struct Case {
    const char* name;
    const char* opener;
    const char* dialog;
    const char* closeButton;  // none: Escape
  };
  const Case cases[] = {
      {"退出方式, Escape", "settingsItemClose", "closeBehaviourDialog", nullptr},
      {"退出方式, 取消", "settingsItemClose", "closeBehaviourDialog", "closeBehaviourCancel"},
      {"关于, Escape", "settingsItemAbout", "aboutDialog", nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    WindowKeys::giveBack(window_);
    QWidget* opener = testing::tabTo(window_, test.opener, 80);
    ASSERT_NE(opener, nullptr);
    ASSERT_EQ(testing::showsItHasTheKeys(opener), true);
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return dialogShown(test.dialog); }, testing::kWaitLimitMs));
    if (test.closeButton) {
      ASSERT_NO_FATAL_FAILURE(click(test.closeButton));
    } else {
      press(Qt::Key_Escape);
    }
    ASSERT_TRUE(waitUntil([&] { return !dialogShown(test.dialog); }, testing::kWaitLimitMs));
    QCoreApplication::processEvents();
    ASSERT_EQ(window_->focusWidget(), opener);
    EXPECT_EQ(testing::showsItHasTheKeys(opener), true);
    press(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return dialogShown(test.dialog); }, testing::kWaitLimitMs));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogShown(test.dialog); }, testing::kWaitLimitMs));
  }
}

// In a dialog Tab goes round the dialog's own controls, never to those behind
// its barrier, and every control it reaches shows that it has the keys.
TEST_F(MainWindowKeysTest, InADialogTabReachesOnlyItsControlsAndEachDrawsTheMark) {
  ASSERT_NO_FATAL_FAILURE(open());
  struct Case {
    const char* name;
    std::vector<const char*> openBy;  // clicked in turn
    const char* dialog;
    std::vector<const char*> reached;  // among the controls Tab reaches
  };
  const Case cases[] = {
      {"登录", {"userAreaLogin"}, "loginDialog", {"loginUsernameField", "loginButton"}},
      {"设置老板键", {"settingsTile", "settingsItemBossKey"}, "bossKeyDialog", {}},
      {"退出方式", {"settingsTile", "settingsItemClose"}, "closeBehaviourDialog", {}},
      {"主题外观", {"settingsTile", "settingsItemAppearance"}, "themeSettingsDialog", {}},
      {"字体设置", {"settingsTile", "settingsItemFont"}, "fontDialog", {}},
      {"关于", {"settingsTile", "settingsItemAbout"}, "aboutDialog", {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (const char* opener : test.openBy) ASSERT_NO_FATAL_FAILURE(click(opener));
    ASSERT_TRUE(waitUntil([&] { return dialogShown(test.dialog); }, testing::kWaitLimitMs));
    QWidget* dialog = shown(test.dialog);
    const QList<testing::TabStop> stops = testing::tabThrough(window_, 40);
    const QStringList reached = testing::namesOf(stops);
    const std::string all = reached.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(stops.isEmpty());
    QStringList behind;
    for (const QString& name : reached) {
      if (!dialog->findChild<QWidget*>(name)) behind.append(name);
    }
    EXPECT_EQ(behind.join(QLatin1Char(' ')).toStdString(), "") << "reached: " << all;
    for (const char* name : test.reached) {
      EXPECT_TRUE(reached.contains(QString::fromLatin1(name))) << name << " not among " << all;
    }
    EXPECT_EQ(testing::unmarked(stops).join(QLatin1Char(' ')).toStdString(), "") << "reached: " << all;
    WindowKeys::giveBack(dialog);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogShown(test.dialog); }, testing::kWaitLimitMs));
  }
}

// A control that holds the keys and is disabled in a dialog hands them to the
// dialog, and its mark goes: 提交 of 意见反馈 pressed, while the form is sent with
// all its controls disabled, and the one control of a dialog with no other to
// take the keys by Tab (Qt asks the dialog for the next control, and there is none).
TEST_F(MainWindowKeysTest, AControlDisabledInADialogHandsTheKeysToTheDialog) {
  // The held sending ends when the test opens its gate, not at a time-out.
  testing::config_document::setRequestTimeout(service.configDocument(),
                                              testing::config_document::kHeldRequestTimeoutMs);
  ASSERT_NO_FATAL_FAILURE(open());
  const auto markShown = [&] {
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
      // A plain widget class: found by its type.
      if (auto* mark = dynamic_cast<FocusMark*>(widget); mark && mark->isVisible()) return true;
    }
    return false;
  };
  const auto expectKeysWithTheDialog = [&](QWidget* dialog, QWidget* control) {
    ASSERT_TRUE(waitUntil([&] { return !control->isEnabled(); }, testing::kWaitLimitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->focusWidget(), dialog)
        << "held by "
        << (window_->focusWidget() ? window_->focusWidget()->objectName().toStdString() : "nobody");
    EXPECT_FALSE(markShown());
  };

  {
    SCOPED_TRACE("意见反馈 while it is sent");
    screen_->selectNavItem(7);
    ASSERT_NO_FATAL_FAILURE(click("profileMenuFeedback"));
    ASSERT_TRUE(waitUntil([&] { return dialogShown("feedbackDialog"); }, testing::kWaitLimitMs));
    QWidget* dialog = shown("feedbackDialog");
    shown<QPlainTextEdit>("feedbackContent")->setPlainText(QStringLiteral("弹幕与字幕重叠"));
    const std::shared_ptr<testing::ReplyGate> sending =
        router->hold("POST", testing::profile_scripts::kFeedbackPath);
    // Backtab from the dialog: the description field keeps Tab as a character.
    WindowKeys::giveBack(dialog);
    QWidget* submit = nullptr;
    for (int step = 0; step < 8 && !submit; ++step) {
      press(Qt::Key_Backtab);
      QWidget* focused = QApplication::focusWidget();
      if (focused && focused->objectName() == QLatin1String("feedbackSubmit")) submit = focused;
    }
    ASSERT_NE(submit, nullptr);
    ASSERT_EQ(testing::showsItHasTheKeys(submit), true);
    press(Qt::Key_Space);
    ASSERT_NO_FATAL_FAILURE(expectKeysWithTheDialog(dialog, submit));
    sending->open();
    ASSERT_TRUE(waitUntil([&] { return !dialogShown("feedbackDialog"); }, testing::kWaitLimitMs));
  }
  {
    SCOPED_TRACE("a dialog with one control");
    auto* dialog = new ModalOverlay(root(), root()->theme(), false, 400);
    dialog->setObjectName(QStringLiteral("oneControlDialog"));
    auto* only = new QPushButton(QStringLiteral("发送"), dialog->card());
    only->setObjectName(QStringLiteral("oneControlSend"));
    (new QVBoxLayout(dialog->card()))->addWidget(only);
    dialog->open();
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }, testing::kWaitLimitMs));
    ASSERT_EQ(testing::tabTo(window_, "oneControlSend", 4), only);
    ASSERT_EQ(testing::showsItHasTheKeys(only), true);
    only->setEnabled(false);  // as a form does while it sends
    ASSERT_NO_FATAL_FAILURE(expectKeysWithTheDialog(dialog, only));
    dialog->dismiss();
  }
}

// Enter, on the main keyboard or the keypad, presses the control that holds
// the keys as Space does; a text field keeps its own Enter.
TEST_F(MainWindowKeysTest, EnterAndSpacePressTheButtonThatHoldsTheKeys) {
  ASSERT_NO_FATAL_FAILURE(open());
  for (const testing::PressKey& key : testing::kButtonPressKeys) {
    SCOPED_TRACE(key.name);
    QWidget* item = shown("settingsTile");
    ASSERT_NE(item, nullptr);
    item->setFocus(Qt::TabFocusReason);
    testing::pressIn(window_, key.key, key.modifiers);
    QWidget* tile = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tile = shown("settingsItemAbout")) != nullptr; }, testing::kWaitLimitMs));
    tile->setFocus(Qt::TabFocusReason);
    testing::pressIn(window_, key.key, key.modifiers);
    ASSERT_TRUE(waitUntil([&] { return dialogShown("aboutDialog"); }, testing::kWaitLimitMs));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogShown("aboutDialog"); }, testing::kWaitLimitMs));
    ASSERT_NO_FATAL_FAILURE(click("navItem0"));
    ASSERT_TRUE(waitUntil([&] { return shown("settingsItemAbout") == nullptr; }, testing::kWaitLimitMs));
  }
  // A text field's Enter is its own: the search starts, nothing is pressed.
  QLineEdit* field = box_->field();
  QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
  ASSERT_TRUE(field->hasFocus());
  QTest::keyClicks(field, QStringLiteral("Archivist"));
  QSignalSpy entered(field, &QLineEdit::returnPressed);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(entered.count(), 1);
  EXPECT_FALSE(anyDialogShown());
}

// Only a press is refused: the keys that the program gives a control, or an
// assistive tool's "set focus", stay with it; and a label whose text can be
// selected takes the keys on a press, so that its selection can be copied.
TEST_F(MainWindowKeysTest, OnlyAPressIsRefusedTheKeys) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(click("settingsTile"));
  QWidget* tile = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (tile = shown("settingsItemClose")) != nullptr; }, testing::kWaitLimitMs));
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"setFocus()", [&] { tile->setFocus(); }},
      {"an assistive tool",
       [&] {
         QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(tile);
         ASSERT_NE(accessible, nullptr);
         ASSERT_NE(accessible->actionInterface(), nullptr);
         accessible->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
       }},
  };
  for (const auto& [name, give] : ways) {
    SCOPED_TRACE(name);
    WindowKeys::giveBack(tile);
    ASSERT_NO_FATAL_FAILURE(give());
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->focusWidget(), tile);
    press(Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return dialogShown("closeBehaviourDialog"); }, testing::kWaitLimitMs));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogShown("closeBehaviourDialog"); }, testing::kWaitLimitMs));
  }
  // A press on the tile still takes no keys.
  WindowKeys::giveBack(tile);
  QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
  EXPECT_NE(window_->focusWidget(), tile);
  QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
  ASSERT_TRUE(waitUntil([&] { return dialogShown("closeBehaviourDialog"); }, testing::kWaitLimitMs));
  press(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !dialogShown("closeBehaviourDialog"); }, testing::kWaitLimitMs));

  // The About dialog's description: a drag selects its start, Ctrl+C copies it.
  ASSERT_NO_FATAL_FAILURE(click("settingsItemAbout"));
  ASSERT_TRUE(waitUntil([&] { return dialogShown("aboutDialog"); }, testing::kWaitLimitMs));
  auto* description = shown<QLabel>("aboutDescription");
  ASSERT_NE(description, nullptr);
  QApplication::clipboard()->clear();
  const int middle = description->fontMetrics().height() / 2;
  QTest::mousePress(description, Qt::LeftButton, Qt::NoModifier, QPoint(1, middle));
  QTest::mouseMove(description, QPoint(description->width() / 2, middle));
  QTest::mouseRelease(description, Qt::LeftButton, Qt::NoModifier,
                      QPoint(description->width() / 2, middle));
  ASSERT_TRUE(description->hasSelectedText());
  EXPECT_EQ(window_->focusWidget(), description);
  testing::pressIn(window_, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), description->selectedText());
  // A press beside it in the dialog takes its keys back to the dialog.
  QTest::mouseClick(shown("aboutVersion"), Qt::LeftButton);
  EXPECT_NE(window_->focusWidget(), description);
  press(Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return !dialogShown("aboutDialog"); }, testing::kWaitLimitMs));
}

}  // namespace
}  // namespace vorn
