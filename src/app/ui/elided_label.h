#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace vorn {

// One line of text cut with an ellipsis at its width.
class ElidedLabel : public QWidget {
 public:
  ElidedLabel(const QString& text, const QFont& font, const QColor& colour,
              QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);
  void setColour(const QColor& colour);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor colour_;
};

}  // namespace vorn
