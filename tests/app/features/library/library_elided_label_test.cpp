// The one-line label of the library pages: a text of any length asks for no
// more room than a wide line shows, on one line.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/features/library/library_page_parts.h"
#include "app/long_service_texts.h"
#include "app/theme/text_metrics.h"

namespace vorn {
namespace {

TEST(LibraryElidedLabelTest, LongTextsAskForAWideLineAtMost) {
  const QString normal = QStringLiteral("长街灯火 Lighthouse");
  QLabel plain(normal);
  LibraryElidedLabel reference;
  reference.setText(normal);
  // A text that fits asks for what a plain label asks for.
  EXPECT_EQ(reference.sizeHint(), plain.sizeHint());
  for (const testing::LongServiceText& text : testing::longServiceTexts()) {
    SCOPED_TRACE(text.name);
    LibraryElidedLabel label;
    label.setText(text.text);
    EXPECT_EQ(label.text(), text.text);
    // Measured on no more than a wide line shows: laying out the whole text
    // would ask for its full width.
    EXPECT_LE(label.sizeHint().width(), metrics::kTextPreferredWidthMax);
    EXPECT_GT(label.sizeHint().width(), metrics::kTextPreferredWidthMax / 2);
    // As tall as a plain label with a line of the same text.
    EXPECT_EQ(label.sizeHint().height(), QLabel(text.text.left(40)).sizeHint().height());
    EXPECT_LE(label.minimumSizeHint().width(), metrics::kTextPreferredWidthMax);
  }
}

}  // namespace
}  // namespace vorn
