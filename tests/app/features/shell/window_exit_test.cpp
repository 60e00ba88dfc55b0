// Closing the main window: the close dialog, hiding to the tray, the exit
// sequence and the boss key.
#include "app/features/shell/window_exit_coordinator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "app/console_capture.h"
#include "app/qstring_printer.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/windows/channel_test_windows.h"
#include "app/ui/modal_overlay.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_controller.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::logLineFieldsOf;
using testing::linesWithMessage;
using testing::waitUntil;

class WindowExitTest : public testing::ShellWindowsFixture {
 protected:
  platform::WindowController* windowOf(int id) {
    return registry().engine(id)->windowController();
  }
  // The close dialogs on screen.
  std::vector<ModalOverlay*> closeDialogs(int id) {
    std::vector<ModalOverlay*> shown;
    for (auto* overlay : rootOf(id)->findChildren<ModalOverlay*>(QStringLiteral("windowCloseDialog"))) {
      if (overlay->isVisible() && !overlay->isDismissed()) shown.push_back(overlay);
    }
    return shown;
  }
  template <class T = QAbstractButton>
  static T* control(ModalOverlay* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
  }
  std::optional<Json> storedCloseAction(int id) {
    const Json snapshot = expectValue(contextOf(id)->preferences().snapshot());
    if (!snapshot.contains("desktop_window_close_action")) return std::nullopt;
    return snapshot["desktop_window_close_action"];
  }
  // The stages of the exit records, in order: those of the exit sequence and
  // those of the tray menu.
  std::pair<QStringList, QStringList> exitStages(int id, QStringList* errorTypes = nullptr) {
    std::pair<QStringList, QStringList> stages;
    for (const QString& line :
         linesWithMessage(logLines(id), QStringLiteral("老板键窗口退出诊断："))) {
      const Json fields = logLineFieldsOf(line);
      const QString stage = QString::fromStdString(fields["stage"].get<std::string>());
      (fields["method"] == "_closeAfterSync" ? stages.first : stages.second) << stage;
      if (errorTypes && fields.contains("errorType")) {
        *errorTypes << QString::fromStdString(fields["errorType"].get<std::string>());
      }
    }
    return stages;
  }
};

TEST_F(WindowExitTest, TwoCloseRequestsShowOneDialogThatHidesToTheTrayByDefault) {
  const int main = openMainWindow();
  platform::WindowController* window = windowOf(main);
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  window->close();
  window->close();
  ASSERT_TRUE(waitUntil([&] { return !closeDialogs(main).empty(); }));
  QTest::qWait(30);
  ASSERT_EQ(closeDialogs(main).size(), 1u);
  ModalOverlay* dialog = closeDialogs(main).front();
  EXPECT_EQ(control(dialog, "closeDialogConfirm")->text(), QStringLiteral("最小化到托盘"));
  EXPECT_FALSE(control<QCheckBox>(dialog, "closeRememberCheck")->isChecked());
  EXPECT_TRUE(registry().window(main) != nullptr);  // prevent-close kept it open

  control(dialog, "closeDialogConfirm")->click();
  ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
  EXPECT_FALSE(rootOf(main)->exits().isHandlingWindowClose());
  EXPECT_EQ(storedCloseAction(main), std::nullopt);
  EXPECT_TRUE(trays.isShown());
  EXPECT_TRUE(exitCodes.empty());
}

TEST_F(WindowExitTest, CancellingLeavesTheWindowAndTheNextRequestAsksAgain) {
  const int main = openMainWindow();
  platform::WindowController* window = windowOf(main);
  for (const char* cancel : {"closeDialogCancel", "closeDialogCancelIcon", "barrier"}) {
    SCOPED_TRACE(cancel);
    rootOf(main)->exits().requestWindowClose();
    ASSERT_TRUE(waitUntil([&] { return !closeDialogs(main).empty(); }));
    ModalOverlay* dialog = closeDialogs(main).front();
    if (QString::fromLatin1(cancel) == u"barrier") {
      QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    } else {
      control(dialog, cancel)->click();
    }
    ASSERT_TRUE(waitUntil([&] { return !rootOf(main)->exits().isHandlingWindowClose(); }));
    EXPECT_TRUE(closeDialogs(main).empty());
    EXPECT_TRUE(window->isVisible());
  }
  EXPECT_TRUE(exitCodes.empty());
}

TEST_F(WindowExitTest, ARememberedChoiceIsStoredAndThenUsedWithoutAsking) {
  const struct {
    const char* stored;  // before the window starts; null for none
    bool chooseExitInDialog;
    std::optional<Json> storedAfter;
    bool exits;
  } cases[] = {
      {nullptr, true, Json("exit_application"), true},
      {"exit_application", false, Json("exit_application"), true},
      {"minimize_to_tray", false, Json("minimize_to_tray"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
    exitCodes.clear();
    QFile store(supportDir.filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    if (c.stored) {
      store.write(QByteArray(R"({"desktop_window_close_action":")") + c.stored + "\"}");
    } else {
      store.write("{}");
    }
    store.close();
    const int main = openMainWindow();
    platform::WindowController* window = windowOf(main);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    window->close();
    if (c.chooseExitInDialog) {
      ASSERT_TRUE(waitUntil([&] { return !closeDialogs(main).empty(); }));
      ModalOverlay* dialog = closeDialogs(main).front();
      QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("closeOptionExit")),
                        Qt::LeftButton);
      EXPECT_EQ(control(dialog, "closeDialogConfirm")->text(), QStringLiteral("退出程序"));
      QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("closeRememberRow")),
                        Qt::LeftButton, {}, QPoint(200, 5));
      EXPECT_TRUE(control<QCheckBox>(dialog, "closeRememberCheck")->isChecked());
      control(dialog, "closeDialogConfirm")->click();
    }
    if (c.exits) {
      ASSERT_TRUE(waitUntil([&] { return !exitCodes.empty(); }));
      EXPECT_EQ(exitCodes, std::vector<int>{0});
    } else {
      ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
      EXPECT_TRUE(exitCodes.empty());
    }
    EXPECT_TRUE(closeDialogs(main).empty());
    EXPECT_EQ(storedCloseAction(main), c.storedAfter);
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(WindowExitTest, WithoutATrayTheTrayChoiceMinimisesAndTheDialogSaysSo) {
  trayAvailable = false;
  for (const bool remembered : {false, true}) {
    SCOPED_TRACE(remembered ? "stored choice" : "dialog");
    const int main = openMainWindow();
    platform::WindowController* window = windowOf(main);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    window->close();
    if (!remembered) {
      ASSERT_TRUE(waitUntil([&] { return !closeDialogs(main).empty(); }));
      ModalOverlay* dialog = closeDialogs(main).front();
      EXPECT_EQ(control(dialog, "closeDialogConfirm")->text(), QStringLiteral("最小化窗口"));
      QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("closeRememberRow")),
                        Qt::LeftButton, {}, QPoint(200, 5));
      control(dialog, "closeDialogConfirm")->click();
    }
    ASSERT_TRUE(waitUntil([&] { return window->isMinimized(); }));
    EXPECT_TRUE(window->isVisible()) << "a hidden window without a tray could not come back";
    EXPECT_FALSE(rootOf(main)->exits().isHandlingWindowClose());
    EXPECT_EQ(storedCloseAction(main), Json("minimize_to_tray"));
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(WindowExitTest, TheExitEndsTheProcessWhenThePlayerWindowNeverAnswers) {
  limits.playerClose = std::chrono::milliseconds(300);
  const int main = openMainWindow();
  const int player = openPlayerWindow(true);
  fakePlayer(player)->neverAnswer("close_and_stop");
  WindowExitCoordinator& exits = rootOf(main)->exits();
  testing::ConsoleCapture console;
  QElapsedTimer elapsed;
  elapsed.start();
  auto exit = exits.closeAfterSync();
  EXPECT_TRUE(exits.isClosing());
  // The tray's exit while the sequence runs is ignored.
  trays.current()->clickMenuItem(QStringLiteral("exit_app"));
  // The 300 ms set here end the wait for the player window, long before the
  // built-in waits would (the exit's 25 s, the call's own 15 s), with room for
  // a busy machine.
  constexpr int kWellBeforeTheBuiltInWaitsMs = 10000;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !exitCodes.empty(); }, kWellBeforeTheBuiltInWaitsMs))
      << "the exit waited for the player window past the configured 300 ms";
  expectValue(std::move(exit));
  EXPECT_GE(elapsed.elapsed(), 300);
  EXPECT_LT(elapsed.elapsed(), kWellBeforeTheBuiltInWaitsMs);
  EXPECT_EQ(exitCodes, std::vector<int>{0});
  EXPECT_FALSE(trays.isShown());
  EXPECT_TRUE(console.anyLineContains(QStringLiteral("播放窗口关闭同步失败，继续退出: ")));

  QStringList errorTypes;
  const auto [closeStages, trayStages] = exitStages(main, &errorTypes);
  // The tray's exit during the sequence: its records, then the sequence's
  // "entry" and the refusal, somewhere in between.
  EXPECT_EQ(trayStages, (QStringList{"entry", "exit_requested"}));
  QStringList sequence = closeStages;
  const qsizetype ignored = sequence.indexOf("ignored_already_closing");
  ASSERT_GT(ignored, 0);
  EXPECT_EQ(sequence[ignored - 1], "entry");
  sequence.remove(ignored - 1, 2);
  EXPECT_EQ(sequence, (QStringList{"entry", "closing_started", "main_playback_sync_before",
                                   "main_playback_sync_after", "player_close_before",
                                   "player_close_failed", "preferences_flush_before",
                                   "preferences_flush_after", "tray_destroy_before",
                                   "tray_destroy_after", "process_exit_before"}));
  EXPECT_EQ(errorTypes, QStringList{"TimeoutError"});
}

TEST_F(WindowExitTest, TheTrayExitEndsTheProcessWhenTheLogCanNoLongerBeWritten) {
  const int main = openMainWindow();
  logLines(main);  // every line so far is written
  // The log folder breaks while the program runs: a file now stands in its place.
  const QString logs = supportDir.filePath(QStringLiteral("logs"));
  ASSERT_TRUE(QDir().rename(logs, logs + QStringLiteral("-moved")));  // at once, beside lines in flight
  QFile blocker(logs);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  testing::ConsoleCapture console;

  trays.current()->clickMenuItem(QStringLiteral("exit_app"));
  ASSERT_TRUE(waitUntil([&] { return !exitCodes.empty(); }));
  EXPECT_EQ(exitCodes, std::vector<int>{0});
  EXPECT_TRUE(rootOf(main)->exits().isClosing());
  EXPECT_EQ(console.lines()
                .filter(QStringLiteral("vorn_desktop: the diagnostic log cannot be written: "))
                .size(),
            1);
}

TEST_F(WindowExitTest, TwoQuickBossKeyPressesToggleOnceAndTheNextRestoresEverything) {
  const int main = openMainWindow();
  const int player = openPlayerWindow(true);
  testing::LightPlayerWindow* fake = fakePlayer(player);
  fake->answerLate("boss_key_hide", std::chrono::milliseconds(150));
  WindowExitCoordinator& exits = rootOf(main)->exits();
  platform::WindowController* window = windowOf(main);
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));

  auto first = exits.toggleBossKey();
  EXPECT_TRUE(exits.isTogglingBossKey());
  expectValue(exits.toggleBossKey());  // ignored while the first runs
  expectValue(std::move(first));
  EXPECT_TRUE(exits.isBossKeyHidden());
  EXPECT_FALSE(exits.isTogglingBossKey());
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "boss_key_hide"), 1);
  EXPECT_TRUE(fake->pausedByBossKey());
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->isSkippingTaskbar());
  EXPECT_FALSE(trays.isShown());

  const int traysBefore = trays.created();
  expectValue(exits.toggleBossKey());
  EXPECT_FALSE(exits.isBossKeyHidden());
  EXPECT_EQ(trays.created(), traysBefore + 1);
  EXPECT_TRUE(trays.isShown());
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isSkippingTaskbar());
  const auto show = std::find(fake->calls.begin(), fake->calls.end(), "window_show");
  ASSERT_NE(show, fake->calls.end());
  EXPECT_NE(std::find(show, fake->calls.end(), "window_focus"), fake->calls.end());
}

TEST_F(WindowExitTest, HidingWithoutAPlayerWindowStillWaitsBeforeHiding) {
  const int main = openMainWindow();
  platform::WindowController* window = windowOf(main);
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  QElapsedTimer elapsed;
  elapsed.start();
  expectValue(rootOf(main)->exits().hideWindowAfterStoppingPlayback());
  EXPECT_GE(elapsed.elapsed(), 80);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(trays.isShown());
  // A tray click shows the main window again.
  trays.current()->pressLeft();
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  EXPECT_FALSE(rootOf(main)->exits().isBossKeyHidden());
}

}  // namespace
}  // namespace vorn
