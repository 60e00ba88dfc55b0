#include "app/ui/plain_text_label.h"

#include <QLabel>
#include <QTextDocument>

namespace vorn {

QLabel* plainTextLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  setPlainText(label, text);
  return label;
}

void setPlainText(QLabel* label, const QString& text) {
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
}

QString plainToolTip(const QString& text) {
  if (text.isEmpty() || !Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
         QStringLiteral("</p>");
}

}  // namespace vorn
