#pragma once

#include <QLabel>
#include <chrono>

class QTimer;

namespace vorn {

class ThemeController;

// A short message at the bottom of its parent, gone after its time.
class SnackBar : public QLabel {
  Q_OBJECT

 public:
  explicit SnackBar(const ThemeController& theme, QWidget* parent);

  void showMessage(const QString& text, std::chrono::milliseconds duration);
  // Places itself at the bottom centre of the parent.
  void place();

 private:
  const ThemeController& theme_;
  QTimer* timer_;
};

}  // namespace vorn
