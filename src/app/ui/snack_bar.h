#pragma once

#include <QLabel>
#include <QPointer>
#include <chrono>

class QTimer;

namespace vorn {

class ThemeController;

// A short message at the bottom centre of an area, gone after its time; it
// follows the area's size while shown. It is drawn in the area's window, over
// everything there, a dialog's barrier included, and goes with the area (when
// the area is hidden or deleted). Clicks pass through it.
class SnackBar : public QLabel {
  Q_OBJECT

 public:
  explicit SnackBar(QWidget* area);

  // Drawn in the theme given now: the bar may outlive whoever showed it first.
  void showMessage(const ThemeController& theme, const QString& text,
                   std::chrono::milliseconds duration);
  void place();
  // The area whose messages the bar shows (it may be drawn in the area's window).
  QWidget* area() const { return area_; }

  // Puts the messages shown in `window` back over everything else there; a
  // dialog opened after a message calls it.
  static void raiseShown(QWidget* window);
  // A message of another kind (the player's) drawn in its window: raiseShown
  // puts it back on top too.
  static void keepAboveDialogs(QWidget* message);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Moves the bar into the area's window, where no sibling of the area
  // (a dialog's barrier) can cover it.
  void liftToWindow();

  QPointer<QWidget> area_;
  QTimer* timer_;
};

}  // namespace vorn
