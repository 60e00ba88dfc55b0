#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace vorn {

// `text` cut with an ellipsis to fit `width`. Only as much of the text as could
// fit is measured, so a text of any length costs the same.
QString elideToWidth(const QString& text, const QFontMetrics& metrics, int width);
// The same cut at the start: the end of the text stays.
QString elideStartToWidth(const QString& text, const QFontMetrics& metrics, int width);

// `text` broken into at most `maxLines` lines of `width` (at a word boundary,
// or anywhere in a run with no place to break), the last one cut with an
// ellipsis when the text goes on. Line breaks in the text count as spaces.
// The line in the last place allowed leaves `lastLineRoom` free at its end
// (for something that follows the text on its line).
QStringList clampedLines(const QString& text, const QFont& font, int width, int maxLines,
                         int lastLineRoom = 0);

// The width a one-line text would like, measured on no more of it than
// `limit` can hold, and never more than `limit`.
int naturalTextWidth(const QString& text, const QFontMetrics& metrics, int limit);

// A label for a text from outside (the service, a user): plain text in at most
// `maxLines` lines, cut with an ellipsis at its width. Its text never sets its
// minimum width, and the width it asks for is at most
// metrics::kTextPreferredWidthMax, so no text can widen a page or a window.
class ClampedLabel : public QLabel {
 public:
  explicit ClampedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

  const QString& fullText() const { return full_; }
  void setFullText(const QString& text);
  int maxLines() const { return maxLines_; }
  // Room kept free at the end of the line in the last place allowed.
  void setLastLineRoom(int room);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return maxLines_ > 1; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refit();
  QStringList linesFor(int textWidth) const;
  int drawnHeight(const QStringList& lines) const;
  int verticalMargins() const;
  int horizontalMargins() const;

  QString full_;
  int maxLines_;
  int lastLineRoom_ = 0;
};

// A word-wrapped label for a text from outside: it wraps within the width it is
// given and asks for at most metrics::kTextPreferredWidthMax; a run with no
// place to break (a long address, a row of letters) is cut at its edge instead
// of widening it.
class WrappingLabel : public QLabel {
 public:
  explicit WrappingLabel(const QString& text = {}, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

}  // namespace vorn
