#include "app/features/detail/comments/comment_text_field.h"

#include <QEvent>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace comment_text_field {

// Where the text's first `count` grapheme clusters end.
qsizetype endOfClusters(const QString& text, int count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  for (int clusters = 0; clusters < count; ++clusters) {
    const qsizetype next = finder.toNextBoundary();
    if (next < 0) return text.size();
    end = next;
  }
  return end;
}

}  // namespace comment_text_field

CommentTextField::CommentTextField(const QString& hint, int maxCharacters, QWidget* parent)
    : QPlainTextEdit(parent), maxCharacters_(maxCharacters) {
  setPlaceholderText(hint);
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(this, &QPlainTextEdit::textChanged, this, &CommentTextField::limitAndFit);
  limitAndFit();
}

int CommentTextField::perceivedLength(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int clusters = 0;
  while (finder.toNextBoundary() > 0) ++clusters;
  return clusters;
}

void CommentTextField::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  // The height follows the lines of the current font: a new text size or
  // style sheet refits it.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) limitAndFit();
}

void CommentTextField::limitAndFit() {
  if (limiting_) return;
  const QString text = toPlainText();
  if (perceivedLength(text) > maxCharacters_) {
    limiting_ = true;
    const qsizetype end = comment_text_field::endOfClusters(text, maxCharacters_);
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(end));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    moveCursor(QTextCursor::End);
    limiting_ = false;
  }
  const int lineHeight = fontMetrics().lineSpacing();
  const int lines = std::clamp(document()->lineCount(), 1, 3);
  const int frame = static_cast<int>(2 * (document()->documentMargin() + frameWidth())) + 4;
  setFixedHeight(lines * lineHeight + frame);
}

}  // namespace vorn
