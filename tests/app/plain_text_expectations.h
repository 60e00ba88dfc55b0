// Texts from the service or a user that a label left to decide would read as
// markup, and the check that a label shows one as written.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QStringList>
#include <QTextDocument>

namespace vorn::testing {

// Bold, a 4000 x 4000 image, a link, a huge font and an escaped character.
inline const QStringList kMarkupTexts = {
    QStringLiteral("<b>加粗</b>的昵称"),
    QStringLiteral("<img src=\"x.png\" width=4000 height=4000>"),
    QStringLiteral("<a href=\"https://phish.example/\">官方通知</a>"),
    QStringLiteral("<font size=7>大字</font>"),
    QStringLiteral("a &lt; b"),
};

// What the label shows a person: its text as it is, or what its markup reads as.
inline QString shownText(const QLabel* label) {
  const bool rich = label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
  if (!rich) return label->text();
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

// The label shows `text` as written (inside `shown`, where the label adds words of its own;
// cut with an ellipsis where it is too long) and, when plain, lays out as large as a plain
// label of the same text and style.
inline void expectShownAsWritten(const QLabel* label, const QString& text,
                                 const QString& shown = QStringLiteral("%1")) {
  ASSERT_NE(label, nullptr);
  SCOPED_TRACE(label->objectName().toStdString());
  const QString expected = shown.arg(text);
  QString actual = shownText(label);
  if (actual != expected && actual.endsWith(QChar(0x2026))) {
    actual.chop(1);
    EXPECT_TRUE(expected.startsWith(actual)) << actual.toStdString();
  } else {
    EXPECT_EQ(actual, expected);
  }
  if (label->textFormat() == Qt::RichText) return;  // the code's own markup, outside parts escaped
  QLabel reference(label->parentWidget());
  reference.setObjectName(label->objectName());
  reference.setStyleSheet(label->styleSheet());
  reference.ensurePolished();
  reference.setFont(label->font());
  reference.setWordWrap(label->wordWrap());
  reference.setContentsMargins(label->contentsMargins());
  reference.setTextFormat(Qt::PlainText);
  // A label that cuts its text to its width asks for the size of its whole text.
  const QVariant full = label->property("fullText");
  reference.setText(full.isValid() ? full.toString() : label->text());
  EXPECT_EQ(label->sizeHint(), reference.sizeHint());
}

}  // namespace vorn::testing
