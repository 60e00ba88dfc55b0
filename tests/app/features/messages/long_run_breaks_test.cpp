// The zero-width breaks put into a text's runs with no place to break a line:
// where they go, and that the text read back without them is the text given.
#include "app/features/messages/long_run_breaks.h"

#include <gtest/gtest.h>

#include <QTextBoundaryFinder>
#include <algorithm>

#include "app/qstring_printer.h"

namespace vorn {
namespace {

constexpr qsizetype kLongest = 1000;

QString repeated(const QString& unit, int times) {
  QString text;
  for (int index = 0; index < times; ++index) text += unit;
  return text;
}

// The most characters between two places where a line may break.
qsizetype longestUnbrokenRun(const QString& text) {
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  qsizetype longest = 0;
  qsizetype previous = 0;
  for (qsizetype next = breaks.toNextBoundary(); next >= 0; next = breaks.toNextBoundary()) {
    longest = std::max(longest, next - previous);
    previous = next;
  }
  return std::max(longest, text.size() - previous);
}

bool atGraphemeBoundary(const QString& text, qsizetype position) {
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  graphemes.setPosition(position);
  return graphemes.isAtBoundary();
}

struct Case {
  const char* name;
  QString text;
  bool marked;
  qsizetype longestAfter;  // the longest run left, in UTF-16 units and the mark
};

std::vector<Case> cases() {
  const QString words = repeated(QStringLiteral("Lighthouse 雾港来信 preview "), 80);
  return {
      {"words only", words, false, 11},
      {"a run of 1,000", words + QString(1000, QLatin1Char('x')) + u' ' + words, false, 1001},
      {"a run of 1,001 between words", words + QString(1001, QLatin1Char('x')) + u' ' + words, true,
       11},
      {"a long link", QStringLiteral("见 https://a.test/") + QString(1200, QLatin1Char('a')) + u' ' + words,
       true, 11},
      // Two units a letter: a mark never splits one.
      {"a run of letters beyond the first plane", repeated(QStringLiteral("\U0001D400"), 600), true, 7},
      // A letter and its accent stay together.
      {"a run of accented letters", repeated(QStringLiteral("e\u0301"), 600), true, 7},
  };
}

TEST(LongRunBreaksTest, MarksOnlyLongRunsBetweenCharactersAndReadsBackTheText) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const LongRunBreaks breaks(c.text, kLongest);
    const QString shown = breaks.marked(c.text, 0);
    EXPECT_EQ(shown.size() > c.text.size(), c.marked);
    EXPECT_LE(longestUnbrokenRun(shown), c.longestAfter);
    for (qsizetype position = 0; position < shown.size(); ++position) {
      if (shown.at(position) != LongRunBreaks::kMark) continue;
      ASSERT_TRUE(atGraphemeBoundary(shown, position)) << position;
      ASSERT_TRUE(atGraphemeBoundary(shown, position + 1)) << position;
    }
    EXPECT_EQ(breaks.unmarked(shown, 0), c.text);
  }
}

// A text put in piece by piece (spans with formats of their own) gets the marks
// it would get whole, and any stretch of what is shown reads back as its part
// of the text.
TEST(LongRunBreaksTest, PiecesAndStretchesLineUpWithTheWholeText) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const LongRunBreaks breaks(c.text, kLongest);
    const QString shown = breaks.marked(c.text, 0);
    for (const qsizetype cut : {qsizetype(1), c.text.size() / 3, c.text.size() / 2 + 1,
                                c.text.size() - 1}) {
      EXPECT_EQ(breaks.marked(c.text.left(cut), 0) + breaks.marked(c.text.mid(cut), cut), shown)
          << "cut at " << cut;
    }
    for (qsizetype cut = 0; cut < shown.size(); cut += 97) {
      EXPECT_EQ(breaks.unmarked(shown.left(cut), 0) + breaks.unmarked(shown.mid(cut), cut), c.text)
          << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace vorn
