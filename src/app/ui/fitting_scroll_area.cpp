#include "app/ui/fitting_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

namespace vorn {

FittingScrollArea::FittingScrollArea(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize FittingScrollArea::sizeHint() const {
  if (!widget()) return QScrollArea::sizeHint();
  const QSize content = widget()->sizeHint().expandedTo(widget()->minimumSize());
  return content + QSize(2 * frameWidth(), 2 * frameWidth());
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace vorn
