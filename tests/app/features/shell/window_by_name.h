#pragma once

// A window driven as a user drives it: its widgets found by object name among
// those shown, clicked at their centre, keys pressed to what holds them.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace vorn::testing {

// The shown widget of that name anywhere in the window; null when none is shown.
template <class T = QWidget>
T* shownIn(const QWidget* window, const char* name) {
  for (T* widget : window->findChildren<T*>(QString::fromLatin1(name))) {
    if (widget->isVisible()) return widget;
  }
  return nullptr;
}

// Waits until a widget of that name shows in the window, then clicks its centre.
void clickShownIn(const QWidget* window, const char* name);

// A key as the user presses it: to what holds the keys, else to the window.
void pressIn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The keys that press the button holding the keys: Enter on the main keyboard or the keypad,
// and Space.
struct PressKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
inline constexpr PressKey kButtonPressKeys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                                                {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                                                {"Space", Qt::Key_Space, Qt::NoModifier}};

// Whether the control that holds the keys shows it: drawn with them, it stands out from
// itself drawn without them (handed to its window's holder) by at least an outline; then
// it has them back as Tab gave them. Nothing for the holder itself (the player's picture).
std::optional<bool> showsItHasTheKeys(QWidget* control);
// Whether `with` stands out from `without` by at least an outline round its edge. Drawings
// of two sizes never do: nothing of them was compared.
bool differsByAnOutline(const QImage& with, const QImage& without);

// The controls that Tab reaches in the window (not its holder), from where its
// keys are now, in at most `steps` presses, until Tab comes round to the first
// again.
struct TabStop {
  QString name;
  // The control shows that it has the keys (showsItHasTheKeys).
  bool marked = false;
};
QList<TabStop> tabThrough(QWidget* window, int steps);
QStringList unmarked(const QList<TabStop>& stops);
// Presses Tab until the control of that name holds the window's keys, at most `steps` times;
// the control, else null.
QWidget* tabTo(QWidget* window, const char* name, int steps);
QStringList namesOf(const QList<TabStop>& stops);

// The ways a control that holds the keys goes away, and back.
struct ControlGoingAway {
  const char* name;
  void (*takeAway)(QWidget* control);
};
inline constexpr ControlGoingAway kWaysAControlGoesAway[] = {
    {"disabled", [](QWidget* control) { control->setEnabled(false); }},
    {"hidden", [](QWidget* control) { control->hide(); }},
};
inline void bringBack(QWidget* control) {
  control->setEnabled(true);
  control->show();
}

// Activates the window as the desktop does and waits until it is active.
bool activated(QWidget* window);

}  // namespace vorn::testing
