#pragma once

#include <QPointer>
#include <QWidget>

namespace vorn {

// The theme's focus mark: an accent outline, lined inside with the window's
// background, drawn over the control that holds the keys. A child of the
// control, on top of what the control paints and as large as it; it takes no
// click and no keys.
class FocusMark : public QWidget {
 public:
  // `ground` carries the window's theme in its palette: the window's root.
  explicit FocusMark(QWidget* ground);

  // Drawn over `control` from now on; none hides it.
  void follow(QWidget* control);
  QWidget* control() const { return control_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> control_;
  QPointer<QWidget> ground_;
};

}  // namespace vorn
