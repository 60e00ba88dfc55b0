#pragma once

#include <QLabel>
#include <chrono>

class QTimer;

namespace vorn {

class ThemeController;

// A short message at the bottom centre of its parent, gone after its time;
// it follows the parent's size while shown. Clicks pass through it.
class SnackBar : public QLabel {
  Q_OBJECT

 public:
  explicit SnackBar(QWidget* parent);

  // Drawn in the theme given now: the bar may outlive whoever showed it first.
  void showMessage(const ThemeController& theme, const QString& text,
                   std::chrono::milliseconds duration);
  void place();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTimer* timer_;
};

}  // namespace vorn
