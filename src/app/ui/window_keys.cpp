#include "app/ui/window_keys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QWindow>

namespace vorn {

namespace {

const char* const kDialog = "vornKeysDialog";
const char* const kTakesKeysOnPress = "vornTakesKeysOnPress";
const char* const kPressKeepsKeys = "vornPressKeepsKeys";

bool isTextInput(const QWidget* widget) {
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) ||
         qobject_cast<const QAbstractSpinBox*>(widget);
}

// A label whose text the user can select: it needs the keys for Ctrl+C.
bool isSelectableText(const QWidget* widget) {
  auto* label = qobject_cast<const QLabel*>(widget);
  return label && (label->textInteractionFlags() &
                   (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
}

// Typed into, or selected in: takes the keys on a press and gives them back
// on a press anywhere else.
bool isTextTarget(const QWidget* widget) { return isTextInput(widget) || isSelectableText(widget); }

bool isDialog(const QWidget* widget) { return widget->property(kDialog).toBool(); }

// What Tab stops at: shown, enabled, taking the keys by Tab and not passing them on.
bool isTabStop(const QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
         widget->isVisible() && widget->isEnabled();
}

bool isTabReason(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

// Return or the keypad's Enter, alone.
bool isEnterKey(const QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  return enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A button that Enter presses as Space does: not a check box or a radio
// button, whose Enter belongs to the dialog around them.
bool isPushableButton(QWidget* widget) {
  return qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QCheckBox*>(widget) &&
         !qobject_cast<QRadioButton*>(widget);
}

}  // namespace

WindowKeys::WindowKeys(QWidget* root) : QObject(root), root_(root) {
  setObjectName(QStringLiteral("windowKeys"));
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &WindowKeys::onFocusChanged);
}

WindowKeys::~WindowKeys() {
  qApp->removeEventFilter(this);
  delete mark_;
}

void WindowKeys::setHome(std::function<QWidget*()> home) { home_ = std::move(home); }

void WindowKeys::markDialog(QWidget* dialog) { dialog->setProperty(kDialog, true); }

bool WindowKeys::tabWithinDialog(QWidget* dialog, bool forward) {
  QWidget* from = dialog->window()->focusWidget();
  if (!from || (from != dialog && !dialog->isAncestorOf(from))) from = dialog;
  for (QWidget* next = from;;) {
    next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    if (next == from) {
      // Nowhere else to go. A control that was disabled or hidden holding the
      // keys (Qt asks it for the next control) hands them to the dialog, unless
      // the dialog itself is going.
      if (from != dialog && dialog->isVisible() && (!from->isEnabled() || !from->isVisible())) {
        dialog->setFocus(Qt::OtherFocusReason);
      }
      return true;
    }
    if (next != dialog && dialog->isAncestorOf(next) && isTabStop(next)) {
      next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
}

void WindowKeys::markTakesKeysOnPress(QWidget* widget) {
  widget->setProperty(kTakesKeysOnPress, true);
}

void WindowKeys::markPressKeepsKeys(QWidget* area) { area->setProperty(kPressKeepsKeys, true); }

WindowKeys* WindowKeys::of(const QWidget* widget) {
  if (!widget) return nullptr;
  const QWidget* window = widget->window();
  // The root is the window, or a widget placed straight in it.
  if (auto* keys = window->findChild<WindowKeys*>(QString(), Qt::FindDirectChildrenOnly)) {
    return keys;
  }
  for (const QObject* child : window->children()) {
    if (!child->isWidgetType()) continue;
    if (auto* keys = child->findChild<WindowKeys*>(QString(), Qt::FindDirectChildrenOnly)) {
      return keys;
    }
  }
  return nullptr;
}

void WindowKeys::giveBack(QWidget* place) {
  if (!place) return;
  if (WindowKeys* keys = of(place)) {
    keys->give(keys->holderFor(place));
  } else if (QWidget* focused = place->window()->focusWidget()) {
    focused->clearFocus();
  }
}

QWidget* WindowKeys::window() const { return root_ ? root_->window() : nullptr; }

bool WindowKeys::isMine(const QWidget* widget) const {
  return widget && root_ && widget->window() == root_->window();
}

QWidget* WindowKeys::home() const { return home_ ? home_() : nullptr; }

bool WindowKeys::isHolder(const QWidget* widget) const {
  return widget && (widget == root_ || widget == home());
}

bool WindowKeys::takesKeysOnPress(const QWidget* widget) const {
  return isHolder(widget) || isTextTarget(widget) || isDialog(widget) ||
         widget->property(kTakesKeysOnPress).toBool();
}

QWidget* WindowKeys::holderFor(QWidget* place) const {
  QWidget* window = this->window();
  if (!window) return nullptr;
  const auto open = [window](QWidget* widget) {
    return widget && widget->isEnabled() && widget->isVisibleTo(window) &&
           widget->window() == window;
  };
  for (QWidget* up = place; up && up != window; up = up->parentWidget()) {
    if (isDialog(up) && open(up)) return up;
  }
  if (QWidget* home = this->home(); open(home)) return home;
  return open(root_) ? root_.data() : nullptr;
}

void WindowKeys::give(QWidget* holder) {
  QWidget* window = this->window();
  if (!window) return;
  if (holder) {
    holder->setFocus(Qt::OtherFocusReason);
  } else if (QWidget* focused = window->focusWidget()) {
    focused->clearFocus();
  }
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && isMyNativeWindow(watched)) {
    return refusesTabIntoWindow(static_cast<QFocusEvent*>(event)->reason());
  }
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::KeyPress:
      break;
    default:
      return false;
  }
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (!isMine(widget)) return false;
  switch (event->type()) {
    case QEvent::Show:
      leaveClicksAlone(widget);
      break;
    case QEvent::Hide:
      if (!event->spontaneous()) onHide(widget);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // A press that a child left comes to its parent too: judge it by what was pressed.
      QWidget* pressed = widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      onPress(pressed ? pressed : widget);
      break;
    }
    case QEvent::FocusOut:
      leaving_ = widget;
      break;
    case QEvent::FocusIn:
      return onFocusIn(widget, static_cast<QFocusEvent*>(event)->reason());
    case QEvent::KeyPress:
      return onKeyPress(widget, static_cast<QKeyEvent*>(event));
    case QEvent::WindowActivate:
      // Sent before Qt picks what gets the keys of a window that has no
      // holder: it would pick the first control (the title bar's search field).
      if (widget == window()) {
        QWidget* focused = widget->focusWidget();
        if (!focused || !focused->isVisible()) give(holderFor(nullptr));
        heldAtActivation_ = widget->focusWidget();
      }
      break;
    default:
      break;
  }
  return false;
}

// A click takes no keys: the control keeps Tab, and loses the click.
void WindowKeys::leaveClicksAlone(QWidget* widget) {
  if (widget->isWindow() || takesKeysOnPress(widget)) return;
  const Qt::FocusPolicy policy = widget->focusPolicy();
  if (!(policy & Qt::ClickFocus)) return;
  widget->setFocusPolicy((policy & Qt::TabFocus) ? Qt::TabFocus : Qt::NoFocus);
}

// Qt has already given the keys to what was pressed if it takes them on a
// press; a press anywhere else takes them from a text field or a control
// reached with Tab. What took them by a press (the picture) keeps them.
void WindowKeys::onPress(QWidget* target) {
  QWidget* focused = window()->focusWidget();
  if (!focused || focused == target || focused->isAncestorOf(target)) return;
  if (!isTextTarget(focused) && takesKeysOnPress(focused)) return;
  for (QWidget* up = target; up; up = up->parentWidget()) {
    if (up->property(kPressKeepsKeys).toBool()) return;
    if (up->isWindow()) break;
  }
  give(holderFor(focused));
}

// Sent before Qt moves the keys of a hidden control on to the next one. A
// part made anew hides the old one: its control of the same name takes them
// back once it shows.
void WindowKeys::onHide(QWidget* widget) {
  QWidget* window = this->window();
  if (widget->isWindow() || window->isHidden()) return;
  QWidget* focused = window->focusWidget();
  if (!focused || (focused != widget && !widget->isAncestorOf(focused))) return;
  QWidget* place = widget->parentWidget();
  give(holderFor(place));
  followRemade(place, focused->objectName(), focused);
}

// The keys handed back from a control that a part made anew hid or deleted
// go on to the control of the same name in the new part, unless they moved
// meanwhile. A layout shows what is added to a shown part by a posted call:
// the look for it waits behind that.
void WindowKeys::followRemade(QWidget* place, const QString& name, QWidget* gone) {
  if (!place || name.isEmpty()) return;
  const auto lookForRemade = [this, place = QPointer<QWidget>(place), name,
                              gone = QPointer<QWidget>(gone),
                              holder = QPointer<QWidget>(window()->focusWidget())] {
    if (window() && window()->focusWidget() == holder) giveToRemade(place, name, gone);
  };
  QMetaObject::invokeMethod(
      this, [this, lookForRemade] { QMetaObject::invokeMethod(this, lookForRemade, Qt::QueuedConnection); },
      Qt::QueuedConnection);
}

// The control made in place of `gone` (named alike, shown under `place`)
// takes the keys.
void WindowKeys::giveToRemade(QWidget* place, const QString& name, const QWidget* gone) {
  if (!place) return;
  for (QWidget* remade : place->findChildren<QWidget*>(name)) {
    if (remade != gone && isTabStop(remade)) {
      remade->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// True refuses the keys: a control that Qt handed them on to from a disabled
// or hidden one, or one that was given them by a press without taking them
// that way. onFocusChanged then gives them back. The keys given by the program
// or by an assistive tool (setFocus) stay where they were given.
bool WindowKeys::onFocusIn(QWidget* widget, Qt::FocusReason reason) {
  if (isHolder(widget)) return false;
  QWidget* window = this->window();
  const bool handedOn = isTabReason(reason) && leaving_ && leaving_ != widget &&
                        (!leaving_->isEnabled() || !leaving_->isVisibleTo(window));
  const bool unasked = reason == Qt::MouseFocusReason && !takesKeysOnPress(widget);
  // An activation gives the keys back to what held them; one that picks
  // another control (the first of the window) is refused.
  const bool picked = reason == Qt::ActiveWindowFocusReason && widget != heldAtActivation_;
  if (!handedOn && !unasked && !picked) return false;
  if (unasked) leaveClicksAlone(widget);
  refused_ = widget;
  refusedTo_ = holderFor(handedOn ? leaving_.data() : widget);
  return true;
}

bool WindowKeys::isMyNativeWindow(const QObject* object) const {
  QWidget* window = this->window();
  return window && object == static_cast<const QObject*>(window->windowHandle());
}

// The window takes the focus by Tab from outside it: from the host's window
// that the main window sits in (the Windows program), when that window is
// activated. Qt would give the keys to the window's first or last control;
// they go to the holder, unless a control holds them.
bool WindowKeys::refusesTabIntoWindow(Qt::FocusReason reason) {
  if (!isTabReason(reason)) return false;
  QWidget* window = this->window();
  QWidget* focused = window->focusWidget();
  if (focused && focused->isVisible() && !isHolder(focused)) return false;
  give(holderFor(nullptr));
  return true;
}

// Enter presses the button that holds the keys, as Space does; an
// auto-repeat presses it only once.
bool WindowKeys::onKeyPress(QWidget* widget, QKeyEvent* event) {
  if (!isEnterKey(event) || widget != QApplication::focusWidget() || !isPushableButton(widget)) {
    return false;
  }
  auto* button = static_cast<QAbstractButton*>(widget);
  if (!event->isAutoRepeat() && button->isEnabled()) button->click();
  return true;
}

void WindowKeys::onFocusChanged(QWidget* old, QWidget* now) {
  if (now && now == refused_) {
    refused_ = nullptr;
    if (refusedTo_ != now) give(refusedTo_);
    return;
  }
  if (isMine(now) || isMine(old)) showMarkFor(isMine(now) ? now : nullptr);
  // Cleared (or its control deleted): not left with nobody, where the next
  // activation would give them to the first control of the window.
  if (!now && old && isMine(old) && !window()->focusWidget()) {
    QMetaObject::invokeMethod(
        this,
        [this, place = QPointer<QWidget>(old->parentWidget()), name = old->objectName(),
         gone = QPointer<QWidget>(old)] {
          // A control still shown had its keys cleared: nothing was made in its place.
          const bool remade = !gone || !gone->isVisible();
          if (giveBackIfNobodyHolds(place) && remade) followRemade(place, name, gone);
        },
        Qt::QueuedConnection);
  }
}

// Every control that holds the keys shows it: given by Tab, by the program
// or by Qt on its own (the next control when a stacked page that held them is
// replaced), given back after a dialog or another window.
void WindowKeys::showMarkFor(QWidget* now) {
  QWidget* marked = now && showsMark(now) ? now : nullptr;
  if (!marked && !mark_) return;
  if (!mark_) mark_ = new FocusMark(root_);
  mark_->follow(marked);
}

// Text fields show the keys by their own border; holders and dialogs hold
// them for nobody.
bool WindowKeys::showsMark(const QWidget* widget) const {
  return !takesKeysOnPress(widget);
}

bool WindowKeys::giveBackIfNobodyHolds(QPointer<QWidget> place) {
  QWidget* window = this->window();
  if (!window || window->focusWidget()) return false;
  give(holderFor(place));
  return true;
}

}  // namespace vorn
