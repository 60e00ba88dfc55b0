#pragma once

#include <QScrollArea>

namespace vorn {

// A scroll area that asks for as much room as its content (width and height),
// so a dialog holding it is as large as what it shows and scrolls only when its
// window gives it less. A change of the content's size lays the dialog out again.
class FittingScrollArea : public QScrollArea {
 public:
  explicit FittingScrollArea(QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vorn
