#pragma once

#include <QRect>
#include <QWidget>

namespace vorn {

class ClampedLabel;

// The information block's title followed, in the same wrapping line, by the
// introduction link: the link stands after the title's last character, the
// title's line in the last place it may take keeps room for it, and a title
// that ends too close to the edge sends the link to a line of its own.
class DetailTitleLine : public QWidget {
 public:
  DetailTitleLine(ClampedLabel* title, QWidget* link, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Placement {
    QRect title;
    QRect link;
    int height = 0;
  };
  Placement placementFor(int width) const;
  int linkRoom() const;
  void place();

  ClampedLabel* title_;
  QWidget* link_;
};

}  // namespace vorn
