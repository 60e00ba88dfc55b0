#pragma once

#include <QString>
#include <vector>

namespace vorn {

// Zero-width places to break a line, put between the characters of each run of
// a text that has more than `longest` characters with no place to break (every
// few characters): such a run then breaks almost anywhere, and the rest of the
// text still breaks only where its words allow. (Laid out as one word, the run
// would cost each of its lines a pass over the rest of it: seconds for 50,000
// characters.)
//
// The text is shown with the marks; what is read back from it (a copy, the
// shown text) leaves them out again.
class LongRunBreaks {
 public:
  static constexpr QChar kMark{0x200B};  // ZERO WIDTH SPACE

  LongRunBreaks() = default;
  LongRunBreaks(const QString& text, qsizetype longest);

  // `piece`, the characters of the text from `start` on, with the marks that go inside it.
  QString marked(const QString& piece, qsizetype start) const;
  // `shown`, the marked text's characters from `shownStart` on, without the marks put in.
  QString unmarked(const QString& shown, qsizetype shownStart) const;

 private:
  // The places of the text before which a mark goes, ascending.
  std::vector<qsizetype> places_;
  // Where the marks stand in the marked text, ascending.
  std::vector<qsizetype> marks_;
};

}  // namespace vorn
