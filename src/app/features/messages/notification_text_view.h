#pragma once

#include <QString>
#include <QTextBrowser>
#include <map>
#include <optional>
#include <vector>

#include "app/utils/notification_content_spans.h"

namespace vorn {

// A selectable text of the detail page, shown as plain text: it wraps at word
// boundaries, and anywhere inside a run with no place to break, so that no
// text from the service sets the page's minimum width. Its height follows its
// lines at the width it is given; it never scrolls by itself.
class NotificationTextView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit NotificationTextView(QWidget* parent = nullptr);

  // The text as it is.
  void setPlainContent(const QString& text);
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

 signals:
  // A link was clicked: its anchor ("#<span index>").
  void linkActivated(const QString& anchor);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refit();
  int frameHeight() const;

  // Heights measured at widths other than the shown one, kept until the text,
  // font or width changes: a layout pass asks for the same few widths again.
  mutable std::map<int, int> measuredHeights_;
};

}  // namespace vorn
