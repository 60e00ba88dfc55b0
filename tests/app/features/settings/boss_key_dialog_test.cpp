#include "app/features/settings/boss_key_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/theme/theme_controller.h"
#include "support/task_outcome.h"

namespace vorn::testing {
namespace {

struct BossKeyPress {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool autoRepeat = false;
  quint32 nativeVirtualKey = 0;
  // The shortcut afterwards (the defaults when nothing was recorded).
  BossKeyShortcut expected = {};
  bool consumed = true;
};

const BossKeyPress kBossKeyPresses[] = {
    {"K alone", Qt::Key_K, Qt::NoModifier},
    {"Ctrl+Shift+K", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, false, 0,
     {6, 0x4B, "Ctrl+Shift+K"}},
    {"Alt+F4", Qt::Key_F4, Qt::AltModifier, false, 0, {1, 0x73, "Alt+F4"}},
    {"Alt+Win+7", Qt::Key_7, Qt::AltModifier | Qt::MetaModifier, false, 0, {9, 0x37, "Alt+Win+7"}},
    // Shift+1 arrives as "!"; the Windows virtual key still says 1.
    {"Ctrl+Shift+1", Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, false, 0x31,
     {6, 0x31, "Ctrl+Shift+1"}},
    {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier},
    {"Ctrl then Shift", Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier},
    {"Alt+keypad 1", Qt::Key_1, Qt::AltModifier | Qt::KeypadModifier},
    {"Alt+comma", Qt::Key_Comma, Qt::AltModifier},
    {"Alt+F24", Qt::Key_F24, Qt::AltModifier, false, 0, {1, 0x87, "Alt+F24"}},
    {"a repeat", Qt::Key_J, Qt::ControlModifier, true, 0, {}, false},
};

class BossKeyDialogTest : public ::testing::Test {
 protected:
  // Sends a key press to the capture area the way the keyboard does; true when
  // it was consumed there.
  static bool press(BossKeyDialog& dialog, const BossKeyPress& keyPress) {
    QWidget* area = dialog.findChild<QWidget*>(QStringLiteral("bossKeyCaptureArea"));
    QKeyEvent event(QEvent::KeyPress, keyPress.key, keyPress.modifiers, 0,
                    keyPress.nativeVirtualKey, 0, QString(), keyPress.autoRepeat);
    QApplication::sendEvent(area, &event);
    return event.isAccepted();
  }
  static QPushButton* saveButton(BossKeyDialog& dialog) {
    return dialog.findChild<QPushButton*>(QStringLiteral("bossKeySave"));
  }

  ThemeController theme_;
};

TEST_F(BossKeyDialogTest, RecordsOnlyAModifierWithAnAcceptedKey) {
  for (const BossKeyPress& case_ : kBossKeyPresses) {
    SCOPED_TRACE(case_.name);
    BossKeyDialog dialog(BossKeyShortcut{}, theme_);
    dialog.show();
    EXPECT_EQ(press(dialog, case_), case_.consumed);
    EXPECT_EQ(dialog.shortcut(), case_.expected);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("bossKeyLabel"))->text(),
              case_.expected.label);
  }
}

TEST_F(BossKeyDialogTest, TabAndEnterAreRecordedNotUsedByTheDialog) {
  BossKeyDialog dialog(BossKeyShortcut{}, theme_);
  dialog.show();
  EXPECT_TRUE(press(dialog, {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier}));
  EXPECT_EQ(dialog.shortcut().virtualKey, 0x09);
  EXPECT_EQ(dialog.shortcut().label,
            "Ctrl+" + QKeySequence(Qt::Key_Tab).toString(QKeySequence::NativeText));
  EXPECT_TRUE(press(dialog, {"Alt+Enter", Qt::Key_Return, Qt::AltModifier}));
  EXPECT_EQ(dialog.shortcut().modifiers, 1);
  EXPECT_EQ(dialog.shortcut().virtualKey, 0x0D);
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(BossKeyDialogTest, DigitsComeFromTheUnshiftedX11Key) {
  const auto shifted = [](quint32 keycode) {
    return QKeyEvent(QEvent::KeyPress, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier,
                     keycode, 0x21, 0);
  };
  EXPECT_EQ(BossKeyDialog::virtualKeyFor(shifted(10), true), 0x31);
  EXPECT_EQ(BossKeyDialog::virtualKeyFor(shifted(19), true), 0x30);
  EXPECT_EQ(BossKeyDialog::virtualKeyFor(shifted(20), true), std::nullopt);
  EXPECT_EQ(BossKeyDialog::virtualKeyFor(shifted(10), false), std::nullopt);
}

TEST_F(BossKeyDialogTest, SaveNeedsBothAModifierAndAKey) {
  BossKeyDialog noModifier(BossKeyShortcut{0, 0x51, "Q"}, theme_);
  EXPECT_FALSE(saveButton(noModifier)->isEnabled());
  BossKeyDialog noKey(BossKeyShortcut{1, 0, "Alt"}, theme_);
  EXPECT_FALSE(saveButton(noKey)->isEnabled());
  noKey.show();
  press(noKey, {"Ctrl+K", Qt::Key_K, Qt::ControlModifier});
  EXPECT_TRUE(saveButton(noKey)->isEnabled());
}

TEST_F(BossKeyDialogTest, SavingAtOnceGivesTheDefaults) {
  QWidget host;
  auto task = showBossKeyDialog(&host, theme_, BossKeyShortcut{});
  auto* dialog = host.findChild<BossKeyDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("bossKeyLabel"))->text(), "Alt+Q");
  saveButton(*dialog)->click();
  const std::optional<BossKeyShortcut> result = expectValue(std::move(task));
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (BossKeyShortcut{1, 81, "Alt+Q"}));
}

TEST_F(BossKeyDialogTest, EscapeAndCancelGiveNothing) {
  QWidget host;
  host.resize(800, 600);
  host.show();
  auto escaped = showBossKeyDialog(&host, theme_, BossKeyShortcut{});
  auto* dialog = host.findChild<BossKeyDialog*>();
  ASSERT_NE(dialog, nullptr);
  press(*dialog, {"Ctrl+K", Qt::Key_K, Qt::ControlModifier});
  QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("bossKeyCaptureArea")),
                  Qt::Key_Escape);
  EXPECT_EQ(expectValue(std::move(escaped)), std::nullopt);

  auto cancelled = showBossKeyDialog(&host, theme_, BossKeyShortcut{});
  QPushButton* cancel = nullptr;
  for (auto* candidate : host.findChildren<QPushButton*>(QStringLiteral("bossKeyCancel"))) {
    if (candidate->window()->isVisible()) cancel = candidate;
  }
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  EXPECT_EQ(expectValue(std::move(cancelled)), std::nullopt);
}

TEST_F(BossKeyDialogTest, AParentThatGoesGivesNothing) {
  auto host = std::make_unique<QWidget>();
  auto task = showBossKeyDialog(host.get(), theme_, BossKeyShortcut{});
  host.reset();
  EXPECT_EQ(expectValue(std::move(task)), std::nullopt);
}

}  // namespace
}  // namespace vorn::testing
