#include "app/features/detail/detail_title_line.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

#include "app/theme/detail_metrics.h"
#include "app/ui/clamped_label.h"

namespace vorn {

DetailTitleLine::DetailTitleLine(ClampedLabel* title, QWidget* link, QWidget* parent)
    : QWidget(parent), title_(title), link_(link) {
  title_->setParent(this);
  link_->setParent(this);
  // Lines from the top, so that the last one's place is known.
  title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  title_->setLastLineRoom(linkRoom());
}

int DetailTitleLine::linkRoom() const {
  return link_->sizeHint().width() + detail_metrics::kTitleLinkGap;
}

DetailTitleLine::Placement DetailTitleLine::placementFor(int width) const {
  Placement placement;
  const int titleHeight = title_->heightForWidth(width);
  placement.title = QRect(0, 0, width, titleHeight);
  const QSize link = link_->sizeHint();
  const QStringList lines = clampedLines(title_->fullText(), title_->font(), width,
                                         title_->maxLines(), linkRoom());
  const int lineCount = std::max<int>(1, int(lines.size()));
  const int lastLineHeight = titleHeight / lineCount;
  const int lastLineTop = titleHeight - lastLineHeight;
  const int lastAdvance =
      lines.isEmpty() ? 0 : QFontMetrics(title_->font()).horizontalAdvance(lines.last());
  if (lastAdvance + linkRoom() <= width) {
    // After the last character, its foot on the line's foot.
    const int x = lines.isEmpty() ? 0 : lastAdvance + detail_metrics::kTitleLinkGap;
    const int y = std::max(0, lastLineTop + lastLineHeight - link.height());
    placement.link = QRect(QPoint(x, y), link);
  } else {
    placement.link = QRect(QPoint(0, titleHeight), link);
  }
  placement.height = std::max(titleHeight, placement.link.bottom() + 1);
  return placement;
}

int DetailTitleLine::heightForWidth(int width) const { return placementFor(width).height; }

QSize DetailTitleLine::sizeHint() const {
  const int width = title_->sizeHint().width() + linkRoom();
  return {width, heightForWidth(width)};
}

QSize DetailTitleLine::minimumSizeHint() const {
  const int width = link_->sizeHint().width();
  return {width, heightForWidth(width)};
}

void DetailTitleLine::place() {
  title_->setLastLineRoom(linkRoom());
  const Placement placement = placementFor(width());
  title_->setGeometry(placement.title);
  link_->setGeometry(placement.link);
}

bool DetailTitleLine::event(QEvent* event) {
  // A child's new font or text: its place and the line's height change.
  if (event->type() == QEvent::LayoutRequest) {
    place();
    updateGeometry();
  }
  return QWidget::event(event);
}

void DetailTitleLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

}  // namespace vorn
