#pragma once

#include <QWidget>

class QLabel;

namespace vorn {

class ThemeController;

// While a video opens: a light veil over the screen (clicks pass through)
// with a card "正在打开 " + the title and a spinner.
class OpeningOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit OpeningOverlay(const ThemeController& theme, QWidget* parent);

  void setTitle(const QString& title);
  QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* text_;
};

}  // namespace vorn
