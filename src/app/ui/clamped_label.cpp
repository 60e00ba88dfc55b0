#include "app/ui/clamped_label.h"

#include <QEvent>
#include <QTextLayout>
#include <algorithm>

#include "app/theme/text_metrics.h"

namespace vorn {

namespace {

constexpr QChar kEllipsis(0x2026);

// No glyph is narrower than half a pixel, so a width holds at most twice its
// pixels in characters: the rest of a longer text need not be measured.
qsizetype charactersThatCanFit(int width) { return qsizetype(std::max(width, 0)) * 2 + 1; }

QString withLinesAsSpaces(QString text) {
  for (QChar& c : text) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator) {
      c = QLatin1Char(' ');
    }
  }
  return text;
}

}  // namespace

QString elideToWidth(const QString& text, const QFontMetrics& metrics, int width) {
  if (width <= 0) return {};
  const qsizetype room = charactersThatCanFit(width);
  if (text.size() <= room) return metrics.elidedText(text, Qt::ElideRight, width);
  const QString shown = metrics.elidedText(text.left(room), Qt::ElideRight, width);
  return shown.endsWith(kEllipsis) ? shown : shown + kEllipsis;
}

QString elideStartToWidth(const QString& text, const QFontMetrics& metrics, int width) {
  if (width <= 0) return {};
  const qsizetype room = charactersThatCanFit(width);
  if (text.size() <= room) return metrics.elidedText(text, Qt::ElideLeft, width);
  const QString shown = metrics.elidedText(text.right(room), Qt::ElideLeft, width);
  return shown.startsWith(kEllipsis) ? shown : kEllipsis + shown;
}

int naturalTextWidth(const QString& text, const QFontMetrics& metrics, int limit) {
  return std::min(limit, metrics.size(Qt::TextSingleLine, text.left(charactersThatCanFit(limit))).width());
}

QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines,
                         int lastLineRoom) {
  if (text.isEmpty() || width <= 0 || maxLines < 1) return {};
  const qsizetype room = charactersThatCanFit(width) * maxLines;
  const QString shown = withLinesAsSpaces(text.left(room));
  QTextLayout layout(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  qsizetype used = 0;
  layout.beginLayout();
  while (lines.size() < maxLines - 1) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    lines << shown.mid(line.textStart(), line.textLength());
    used = line.textStart() + line.textLength();
  }
  layout.endLayout();
  if (used >= text.size()) return lines;
  const QFontMetrics metrics(font);
  const QString rest = shown.mid(used);
  const int lastWidth = std::max(1, width - std::max(0, lastLineRoom));
  QString last = metrics.elidedText(rest, Qt::ElideRight, lastWidth);
  if (text.size() > shown.size() && !last.endsWith(kEllipsis)) last += kEllipsis;
  lines << last;
  return lines;
}

ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), maxLines_(std::max(1, maxLines)) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  // The text is measured from the left of the contents. A label with a
  // frame width (a sheet's padding counts as one) would otherwise indent it
  // by half an "x" and cut its end at the contents' edge.
  setIndent(0);
  QSizePolicy policy(QSizePolicy::Preferred, maxLines_ > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(maxLines_ > 1);
  setSizePolicy(policy);
  setFullText(text);
}

void ClampedLabel::setFullText(const QString& text) {
  if (text == full_ && !QLabel::text().isEmpty()) return;
  full_ = text;
  setProperty("fullText", full_);
  refit();
  updateGeometry();
}

int ClampedLabel::horizontalMargins() const {
  const QMargins margins = contentsMargins();
  return margins.left() + margins.right() + 2 * margin();
}

int ClampedLabel::verticalMargins() const {
  const QMargins margins = contentsMargins();
  return margins.top() + margins.bottom() + 2 * margin();
}

QSize ClampedLabel::sizeHint() const {
  ensurePolished();
  const int width = naturalTextWidth(full_, fontMetrics(), metrics::kTextPreferredWidthMax);
  return {width + horizontalMargins(), drawnHeight(linesFor(width)) + verticalMargins()};
}

QSize ClampedLabel::minimumSizeHint() const {
  ensurePolished();
  return {horizontalMargins(), drawnHeight(linesFor(metrics::kTextPreferredWidthMax).mid(0, 1)) +
                                   verticalMargins()};
}

QStringList ClampedLabel::linesFor(int textWidth) const {
  if (full_.isEmpty()) return {};
  const int width = std::max(1, textWidth);
  if (maxLines_ == 1) return {elideToWidth(full_, fontMetrics(), std::max(1, width - lastLineRoom_))};
  return clampedLines(full_, font(), width, maxLines_, lastLineRoom_);
}

void ClampedLabel::setLastLineRoom(int room) {
  room = std::max(0, room);
  if (room == lastLineRoom_) return;
  lastLineRoom_ = room;
  refit();
  updateGeometry();
}

// The height the lines take when drawn. A line is as tall as the faces its
// glyphs come from (a fallback face, or a bold or scaled one, can reach
// further than the label's own face says) and each further line starts on a
// whole pixel, so n lines can need more than n times the line spacing.
int ClampedLabel::drawnHeight(const QStringList& lines) const {
  const QFontMetrics metrics = fontMetrics();
  const int bySpacing = std::max<int>(1, int(lines.size())) * metrics.lineSpacing();
  if (lines.isEmpty()) return bySpacing;
  const QRect room(0, 0, metrics::kTextPreferredWidthMax * 4, bySpacing * 4);
  const QRect drawn =
      metrics.boundingRect(room, Qt::AlignLeft | Qt::AlignTop, lines.join(QLatin1Char('\n')));
  return std::max(bySpacing, drawn.height());
}

int ClampedLabel::heightForWidth(int width) const {
  ensurePolished();
  return drawnHeight(linesFor(width - horizontalMargins())) + verticalMargins();
}

void ClampedLabel::refit() {
  const int width = contentsRect().width() - 2 * margin();
  QString shown;
  if (width <= 0) {
    // Not laid out yet: a short start that the first resize replaces.
    shown = elideToWidth(full_, fontMetrics(), metrics::kTextPreferredWidthMax);
  } else {
    shown = linesFor(width).join(QLatin1Char('\n'));
  }
  if (shown != text()) setText(shown);
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void ClampedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    refit();
    updateGeometry();
  }
}

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setText(text);
}

QSize WrappingLabel::sizeHint() const {
  const QSize natural = QLabel::sizeHint();
  const int width = std::min(natural.width(), metrics::kTextPreferredWidthMax);
  return {width, wordWrap() ? heightForWidth(width) : natural.height()};
}

QSize WrappingLabel::minimumSizeHint() const {
  ensurePolished();
  const QMargins margins = contentsMargins();
  return {margins.left() + margins.right() + 2 * margin(),
          fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * margin()};
}

}  // namespace vorn
