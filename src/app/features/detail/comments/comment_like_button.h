#pragma once

#include <QAbstractButton>

namespace vorn {

class ThemeController;

// A thumb-up with a count: filled in violet when liked, outlined otherwise.
// Without a click action it is a plain count (the popular preview).
class CommentLikeButton : public QAbstractButton {
  Q_OBJECT

 public:
  CommentLikeButton(qint64 count, bool liked, const ThemeController& theme,
                    QWidget* parent = nullptr);

  bool liked() const { return liked_; }
  QSize sizeHint() const override;

  static void paintThumb(QPainter& painter, const QRectF& box, const QColor& color, bool filled);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool liked_;
  const ThemeController& theme_;
};

}  // namespace vorn
