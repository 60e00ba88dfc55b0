#pragma once

#include <QString>
#include <QTextBrowser>
#include <map>
#include <optional>
#include <vector>

#include "app/features/messages/long_run_breaks.h"
#include "app/utils/notification_content_spans.h"

class QMimeData;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace vorn {

// A selectable text of the detail page, shown as plain text: it wraps at word
// boundaries, and anywhere inside a run with no place to break, so that no
// text from the service sets the page's minimum width. Its height follows its
// lines at the width it is given; it never scrolls by itself.
//
// A run of more than kLongestRunWrappedAtWords characters is shown with
// zero-width places to break every few characters (LongRunBreaks);
// plainContent() and a copy give the text without them.
//
// Laying out a long text is what costs: the height at each width is measured
// once and kept until the text or the font changes, however often the page's
// layout asks and the view is resized.
class NotificationTextView : public QTextBrowser {
  Q_OBJECT

 public:
  // A run of more characters than this with no place to break a line breaks
  // within itself: finding each of its lines' end at a word boundary first
  // costs time in the square of the run's length (seconds for 50,000).
  static constexpr int kLongestRunWrappedAtWords = 1000;

  explicit NotificationTextView(QWidget* parent = nullptr);

  // The text as it is.
  void setPlainContent(const QString& text);
  // The text shown, as it was given (block ends as "\n").
  QString plainContent() const;
  // The spans, each link underlined in `linkColour` with "#<span index>" as its
  // anchor: the address itself never becomes markup.
  void setContentSpans(const std::vector<NotificationContentSpan>& spans, const QColor& linkColour);
  // A label, "：" and the value in a heavier weight, in the colour given (none:
  // the view's own text colour).
  void setLabelledValue(const QString& label, const QString& value, int valueWeight,
                        const std::optional<QColor>& valueColour);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

  // The text widths at which the view laid out a copy of its text to measure
  // its height, oldest first, since the text or the font last changed. The
  // shown text itself is laid out once per width it is shown at.
  const std::vector<int>& measuredWidths() const { return measuredWidths_; }

 signals:
  // A link was clicked: its anchor ("#<span index>").
  void linkActivated(const QString& anchor);

 protected:
  void changeEvent(QEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  struct Unwrapped {
    int width = 0;
    int height = 0;
  };

  // Empties the view and finds the long runs of `text`, before it is put in.
  void prepareFor(const QString& text);
  // Puts `piece`, the text's characters from `start` on, in at the cursor.
  void insertPiece(QTextCursor& cursor, const QString& piece, qsizetype start,
                   const QTextCharFormat& format);
  void forgetMeasures();
  int frameHeight() const;
  int horizontalMargins() const;
  int textHeight(int textWidth) const;
  void noteWhetherWrapped(const QTextDocument& laidOut, int height) const;

  LongRunBreaks breaks_;
  // The text's height by text width.
  mutable std::map<int, int> heights_;
  // The widest line and the height of the text, once a layout with no line
  // wrapped showed them: the same at any width as wide or wider.
  mutable std::optional<Unwrapped> unwrapped_;
  mutable std::vector<int> measuredWidths_;
};

}  // namespace vorn
