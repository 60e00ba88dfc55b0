#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>
#include <QString>
#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;

namespace vorn {

class ThemeController;

// A boss-key shortcut as the host registers it: RegisterHotKey modifier bits
// (Alt 1, Ctrl 2, Shift 4, Win 8), a Windows virtual-key code, and its label.
struct BossKeyShortcut {
  int modifiers = 1;
  int virtualKey = 0x51;
  QString label = QStringLiteral("Alt+Q");

  bool operator==(const BossKeyShortcut&) const = default;
};

// "设置老板键": records a new shortcut by pressing it in the capture area.
// The content of the dialog's card: "保存" (enabled with both a modifier and
// a key) sends accepted(), "取消" rejected(); Escape is left to the card's
// overlay.
class BossKeyDialog : public QWidget {
  Q_OBJECT

 public:
  BossKeyDialog(BossKeyShortcut initial, const ThemeController& theme, QWidget* parent = nullptr);

  const BossKeyShortcut& shortcut() const { return shortcut_; }

  // The key handler of the capture area: false leaves the event to others
  // (auto-repeats, Escape); true for every other key-down, recorded or not.
  bool handleKeyPress(const QKeyEvent& event);

  // The virtual-key code of the pressed key, or nothing when it is not
  // accepted. Digits come from the unshifted key (Shift+1 is reported as
  // "!"); `x11Keycodes` says the native scan code is an X11 key code.
  static std::optional<int> virtualKeyFor(const QKeyEvent& event, bool x11Keycodes);
  // The key's part of the label for an accepted code.
  static QString keyLabel(int virtualKey);

 signals:
  void accepted();
  void rejected();

 private:
  void refresh();

  BossKeyShortcut shortcut_;
  bool x11Keycodes_;
  QLabel* label_ = nullptr;
  QPushButton* save_ = nullptr;
};

// Shows the dialog over `parent` (which it dims, as the other dialogs do) and
// gives the recorded shortcut, or nothing when it was cancelled (取消, Escape,
// a click beside it) or the parent went.
QCoro::Task<std::optional<BossKeyShortcut>> showBossKeyDialog(QWidget* parent,
                                                               const ThemeController& theme,
                                                               BossKeyShortcut initial);

}  // namespace vorn
