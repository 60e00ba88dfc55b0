#pragma once

#include <QPointer>
#include <QWidget>

namespace vorn {

// The theme's focus mark: an accent outline drawn over a control that the
// user reached with Tab. A child of the control, on top of what the control
// paints and as large as it; it takes no click and no keys.
class FocusMark : public QWidget {
 public:
  FocusMark();

  // Drawn over `control` from now on; none hides it.
  void follow(QWidget* control);
  QWidget* control() const { return control_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QWidget> control_;
};

}  // namespace vorn
