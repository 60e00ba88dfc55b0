#pragma once

#include <QWidget>

namespace vorn {

// The short accent bar before a section's title on the browsing pages.
class SectionAccent : public QWidget {
 public:
  explicit SectionAccent(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Draws the image over the whole box, cropped to keep its proportions.
void paintCoverImage(QPainter& painter, const QImage& image, const QRectF& box);

}  // namespace vorn
