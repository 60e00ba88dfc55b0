#include "app/features/messages/notification_text_view.h"

#include <QEvent>
#include <QMimeData>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/theme/text_metrics.h"

namespace vorn {

namespace {

int ceiled(qreal value) { return static_cast<int>(std::ceil(value)); }

// The text as the document holds it, character for character: the document
// keeps a "\r\n" as one block end (every other line break is one character
// already), so the places of the marks are counted on the text with "\n" there.
QString asTheDocumentHoldsIt(QString text) {
  return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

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
  // Any change of the text or of its formats: the heights are measured anew.
  connect(document(), &QTextDocument::contentsChanged, this, &NotificationTextView::forgetMeasures);
}

void NotificationTextView::prepareFor(const QString& text) {
  clear();
  breaks_ = LongRunBreaks(text, kLongestRunWrappedAtWords);
}

void NotificationTextView::insertPiece(QTextCursor& cursor, const QString& piece,
                                       qsizetype start, const QTextCharFormat& format) {
  cursor.insertText(breaks_.marked(piece, start), format);
}

void NotificationTextView::setPlainContent(const QString& given) {
  const QString text = asTheDocumentHoldsIt(given);
  prepareFor(text);
  setPlainText(breaks_.marked(text, 0));
}

QString NotificationTextView::plainContent() const {
  return breaks_.unmarked(document()->toPlainText(), 0);
}

QMimeData* NotificationTextView::createMimeDataFromSelection() const {
  const QTextCursor selection = textCursor();
  const qsizetype start = selection.selectionStart();
  const QString shown = document()->toPlainText().mid(start, selection.selectionEnd() - start);
  auto* data = new QMimeData;
  data->setText(breaks_.unmarked(shown, start));
  return data;
}

void NotificationTextView::setContentSpans(const std::vector<NotificationContentSpan>& spans,
                                           const QColor& linkColour) {
  // Each piece is put in by itself: a "\r" that ends one and a "\n" that starts the next stay two.
  QStringList pieces;
  for (const NotificationContentSpan& span : spans) pieces.append(asTheDocumentHoldsIt(span.text));
  prepareFor(pieces.join(QString()));
  QTextCursor cursor(document());
  qsizetype start = 0;
  for (std::size_t index = 0; index < spans.size(); ++index) {
    QTextCharFormat format;
    if (spans[index].isLink) {
      format.setAnchor(true);
      format.setAnchorHref(QStringLiteral("#%1").arg(index));
      format.setForeground(linkColour);
      format.setFontUnderline(true);
    }
    const QString& piece = pieces.at(qsizetype(index));
    insertPiece(cursor, piece, start, format);
    start += piece.size();
  }
}

void NotificationTextView::setLabelledValue(const QString& label, const QString& givenValue,
                                            int valueWeight,
                                            const std::optional<QColor>& valueColour) {
  const QString lead = asTheDocumentHoldsIt(label + QStringLiteral("："));
  const QString value = asTheDocumentHoldsIt(givenValue);
  prepareFor(lead + value);
  QTextCursor cursor(document());
  insertPiece(cursor, lead, 0, QTextCharFormat());
  QTextCharFormat strong;
  strong.setFontWeight(valueWeight);
  if (valueColour) strong.setForeground(*valueColour);
  insertPiece(cursor, value, lead.size(), strong);
}

int NotificationTextView::frameHeight() const {
  const QMargins margins = contentsMargins();
  return margins.top() + margins.bottom();
}

int NotificationTextView::horizontalMargins() const {
  const QMargins margins = contentsMargins();
  return margins.left() + margins.right();
}

// As wide as the text would like, up to the most a service text asks for: its
// widest line when that fits unwrapped.
QSize NotificationTextView::sizeHint() const {
  const int height = textHeight(metrics::kTextPreferredWidthMax);
  const int width = unwrapped_ ? std::max(metrics::kTextMinimumWidth, unwrapped_->width)
                               : metrics::kTextPreferredWidthMax;
  return {width + horizontalMargins(), height + frameHeight()};
}

// A fixed narrowest width, whatever the text: the text never sets a minimum width.
QSize NotificationTextView::minimumSizeHint() const {
  return {horizontalMargins() + metrics::kTextMinimumWidth,
          fontMetrics().lineSpacing() + frameHeight()};
}

int NotificationTextView::heightForWidth(int width) const {
  return textHeight(std::max(metrics::kTextMinimumWidth, width - horizontalMargins())) +
         frameHeight();
}

int NotificationTextView::textHeight(int textWidth) const {
  if (unwrapped_ && textWidth >= unwrapped_->width) return unwrapped_->height;
  const auto found = heights_.find(textWidth);
  if (found != heights_.end()) return found->second;
  int height = 0;
  if (textWidth == ceiled(document()->textWidth())) {
    // The shown text, laid out at this width to be shown.
    height = ceiled(document()->size().height());
    noteWhetherWrapped(*document(), height);
  } else {
    // Measured on a copy: the shown text keeps its width.
    std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setTextWidth(textWidth);
    height = ceiled(measured->size().height());
    measuredWidths_.push_back(textWidth);
    noteWhetherWrapped(*measured, height);
  }
  heights_.emplace(textWidth, height);
  return height;
}

// A layout in which no line wrapped shows the text's widest line.
void NotificationTextView::noteWhetherWrapped(const QTextDocument& laidOut, int height) const {
  if (unwrapped_) return;
  for (QTextBlock block = laidOut.begin(); block.isValid(); block = block.next()) {
    if (block.layout() && block.layout()->lineCount() > 1) return;
  }
  unwrapped_ = Unwrapped{ceiled(laidOut.idealWidth()), height};
}

void NotificationTextView::changeEvent(QEvent* event) {
  QTextBrowser::changeEvent(event);
  if (event->type() == QEvent::FontChange) forgetMeasures();
}

// The page's layout asks again for the heights of the text as it now is.
void NotificationTextView::forgetMeasures() {
  heights_.clear();
  unwrapped_.reset();
  measuredWidths_.clear();
  updateGeometry();
}

}  // namespace vorn
