#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/async/completion.h"

namespace vorn {

class ThemeController;

// A dialog shown inside a window: a dark barrier over the host widget with a
// card in the middle. A click on the barrier closes it when it is
// dismissible (as does Escape); it closes itself when the host goes. The card
// is as wide as its content asks, up to its maximum width and the host's, and
// as high as its content needs at that width (wrapped texts included).
class ModalOverlay : public QWidget {
  Q_OBJECT

 public:
  ModalOverlay(QWidget* host, const ThemeController& theme, bool barrierDismissible,
               int maxCardWidth);
  ~ModalOverlay() override;

  // The card that holds the dialog's content; lay it out before open().
  QWidget* card() const;
  // Shows the overlay over the whole host and gives the card the focus.
  void open();
  // Closes the overlay (once) and deletes it later.
  void dismiss();
  bool isDismissed() const { return closed_.isDone(); }
  // Asked before Escape or a click on the barrier closes the overlay (which
  // also needs it to be dismissible): a dialog that is not closable now.
  // With `barrierToo` false only Escape asks; a click beside it still closes.
  void setEscapeAllowed(std::function<bool()> allowed, bool barrierToo = true) {
    escapeAllowed_ = std::move(allowed);
    barrierAsksEscape_ = barrierToo;
  }
  // Completes when the overlay has closed.
  platform::Completion<void> closed() const { return closed_; }

 signals:
  // dismiss() ran: a button, Escape or the barrier closed it. Not sent when
  // the overlay is destroyed without that (its host went).
  void dismissed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Card;

  // Centres the card at the size its content needs (see the class comment).
  void placeCard();
  // Gives the keys back to what held them before open(), or to the window's
  // holder: never to whatever widget comes next in the window's focus chain (a
  // button a stray key would press).
  void returnFocus();

  const ThemeController& theme_;
  bool barrierDismissible_;
  std::function<bool()> escapeAllowed_;
  bool barrierAsksEscape_ = true;
  Card* card_ = nullptr;
  QPointer<QWidget> focusBefore_;
  platform::Completion<void> closed_;
};

}  // namespace vorn
