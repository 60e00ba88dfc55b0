#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/ui/focus_mark.h"

class QKeyEvent;

namespace vorn {

// Where a window's keys go when no control the user chose holds them, and the
// rules that keep them from wandering:
// - a click on a button, tab, list, scroll area or label takes no keys (Tab
//   still reaches them); only text fields, labels whose text can be selected,
//   the areas marked below and the window's holders take them on a press;
//   the keys given by the program (setFocus, an assistive tool) stay;
// - a press outside the text field or the control reached with Tab that
//   holds the keys hands them back (what took them by a press keeps them);
// - a control that is disabled or hidden while it holds the keys hands them
//   back, never on to the next control in the window; one hidden or deleted
//   because its part is made anew hands them on to the control of the same
//   name in the new part;
// - a window that becomes active with nothing holding its keys gives them to
//   its holder, not to the first control of the window, also when it takes
//   the focus by Tab from the window around it (the Windows program's host);
// - a control that holds the keys draws the theme's focus mark (a text field
//   shows them by its border), and Enter presses a button that holds the
//   keys, as Space does.
// "Back" is the nearest open dialog around the control, else the window's
// home (the player in the player window), else the root, which holds the keys
// for nobody: they reach nothing.
class WindowKeys : public QObject {
  Q_OBJECT

 public:
  // Made by the window's root before it is shown, and destroyed before it.
  explicit WindowKeys(QWidget* root);
  ~WindowKeys() override;

  // The widget that takes the keys when no control holds them; none (or a
  // widget not shown) leaves them with nobody.
  void setHome(std::function<QWidget*()> home);

  // The keys of `place`'s window go to the holder for `place`: the nearest
  // open dialog at or above it, else the window's home, else nobody. Without
  // a WindowKeys in that window, the focus is only cleared.
  static void giveBack(QWidget* place);

  // A dialog over the window: it keeps the keys of its controls.
  static void markDialog(QWidget* dialog);
  // Tab (forward) or Shift+Tab in a dialog: the keys go round the dialog's own
  // controls, never to those behind it. For the dialog's focusNextPrevChild.
  static bool tabWithinDialog(QWidget* dialog, bool forward);
  // A press on it gives it the keys (a capture area, the picture).
  static void markTakesKeysOnPress(QWidget* widget);
  // A press inside it leaves the keys where they are (a text field's own
  // buttons and drop-down).
  static void markPressKeepsKeys(QWidget* area);

  // The instance of a widget's window, if its root made one.
  static WindowKeys* of(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window() const;
  bool isMine(const QWidget* widget) const;
  QWidget* home() const;
  bool isHolder(const QWidget* widget) const;
  bool takesKeysOnPress(const QWidget* widget) const;
  QWidget* holderFor(QWidget* place) const;
  void give(QWidget* holder);

  void leaveClicksAlone(QWidget* widget);
  void onPress(QWidget* target);
  void onHide(QWidget* widget);
  bool onFocusIn(QWidget* widget, Qt::FocusReason reason);
  bool onKeyPress(QWidget* widget, QKeyEvent* event);
  bool isMyNativeWindow(const QObject* object) const;
  bool refusesTabIntoWindow(Qt::FocusReason reason);
  void onFocusChanged(QWidget* old, QWidget* now);
  void showMarkFor(QWidget* now);
  bool showsMark(const QWidget* widget) const;
  void followRemade(QWidget* place, const QString& name, QWidget* gone);
  void giveToRemade(QWidget* place, const QString& name, const QWidget* gone);
  bool giveBackIfNobodyHolds(QPointer<QWidget> place);

  QPointer<QWidget> root_;
  std::function<QWidget*()> home_;
  // The control that last lost the keys in this window.
  QPointer<QWidget> leaving_;
  // A control that got the keys it should not have, and where they go instead.
  QPointer<QWidget> refused_;
  QPointer<QWidget> refusedTo_;
  // What held the keys when the window was last activated.
  QPointer<QWidget> heldAtActivation_;
  // The mark drawn over the control that holds the keys.
  QPointer<FocusMark> mark_;
};

}  // namespace vorn
