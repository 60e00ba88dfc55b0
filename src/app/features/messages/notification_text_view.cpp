#include "app/features/messages/notification_text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <cmath>
#include <memory>

#include "app/theme/text_metrics.h"

namespace vorn {

NotificationTextView::NotificationTextView(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setLineWrapMode(QTextEdit::WidgetWidth);
  document()->setDocumentMargin(0);
  viewport()->setAutoFillBackground(false);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Never laid out narrower, not even before the page first places it.
  setMinimumWidth(metrics::kTextMinimumWidth);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    emit linkActivated(url.toString());
  });
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          &NotificationTextView::refit);
}

void NotificationTextView::setPlainContent(const QString& text) {
  setPlainText(text);
  refit();
}

void NotificationTextView::setContentSpans(const std::vector<NotificationContentSpan>& spans,
                                           const QColor& linkColour) {
  clear();
  QTextCursor cursor(document());
  for (std::size_t index = 0; index < spans.size(); ++index) {
    QTextCharFormat format;
    if (spans[index].isLink) {
      format.setAnchor(true);
      format.setAnchorHref(QStringLiteral("#%1").arg(index));
      format.setForeground(linkColour);
      format.setFontUnderline(true);
    }
    cursor.insertText(spans[index].text, format);
  }
  refit();
}

void NotificationTextView::setLabelledValue(const QString& label, const QString& value,
                                            int valueWeight,
                                            const std::optional<QColor>& valueColour) {
  clear();
  QTextCursor cursor(document());
  cursor.insertText(label + QStringLiteral("："), QTextCharFormat());
  QTextCharFormat strong;
  strong.setFontWeight(valueWeight);
  if (valueColour) strong.setForeground(*valueColour);
  cursor.insertText(value, strong);
  refit();
}

int NotificationTextView::frameHeight() const {
  const QMargins margins = contentsMargins();
  return margins.top() + margins.bottom();
}

// As wide as the text would like, up to the most a service text asks for.
QSize NotificationTextView::sizeHint() const {
  const QMargins margins = contentsMargins();
  const int ideal = static_cast<int>(std::ceil(document()->idealWidth()));
  const int width = std::min(ideal, metrics::kTextPreferredWidthMax) + margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

// A fixed narrowest width, whatever the text: the text never sets a minimum width.
QSize NotificationTextView::minimumSizeHint() const {
  const QMargins margins = contentsMargins();
  return {margins.left() + margins.right() + metrics::kTextMinimumWidth,
          fontMetrics().lineSpacing() + frameHeight()};
}

int NotificationTextView::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  const int textWidth =
      std::max(metrics::kTextMinimumWidth, width - margins.left() - margins.right());
  if (textWidth == static_cast<int>(document()->textWidth())) {
    return static_cast<int>(std::ceil(document()->size().height())) + frameHeight();
  }
  // Measured on a copy: the shown document keeps its width.
  auto found = measuredHeights_.find(textWidth);
  if (found == measuredHeights_.end()) {
    std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setDefaultFont(font());
    measured->setTextWidth(textWidth);
    found = measuredHeights_.emplace(textWidth, static_cast<int>(std::ceil(measured->size().height())))
                .first;
  }
  return found->second + frameHeight();
}

void NotificationTextView::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  refit();
}

void NotificationTextView::changeEvent(QEvent* event) {
  QTextBrowser::changeEvent(event);
  if (event->type() == QEvent::FontChange) refit();
}

// The layout asks again for the height of the lines at the new width or font.
void NotificationTextView::refit() {
  measuredHeights_.clear();
  updateGeometry();
}

}  // namespace vorn
