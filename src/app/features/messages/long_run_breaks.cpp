#include "app/features/messages/long_run_breaks.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <optional>

namespace vorn {

namespace {

// A mark after every third character of a run, not after each: a font
// without the mark (the Linux default's Chinese face) draws it from another
// face, and each change of face costs the layout a shaping pass (a mark after
// each character took a 50,000-letter run four times as long as three). A line
// in the run leaves at most two characters' room at its end.
constexpr int kGraphemesBetweenMarks = 3;

// Appends to `places` a place after every kGraphemesBetweenMarks graphemes of text[from, to).
void addPlacesInRun(QTextBoundaryFinder& graphemes, qsizetype from, qsizetype to,
                    std::vector<qsizetype>& places) {
  graphemes.setPosition(from);
  int count = 0;
  for (qsizetype next = graphemes.toNextBoundary(); next > 0 && next < to;
       next = graphemes.toNextBoundary()) {
    if (++count % kGraphemesBetweenMarks == 0) places.push_back(next);
  }
}

// The places of the text, ascending, before which a mark goes.
std::vector<qsizetype> placesInLongRuns(const QString& text, qsizetype longest) {
  std::vector<qsizetype> places;
  std::optional<QTextBoundaryFinder> graphemes;
  // From one place to break to the next: a run, and the spaces after it.
  const auto run = [&](qsizetype from, qsizetype to) {
    while (to > from && text.at(to - 1).isSpace()) --to;
    if (to - from <= longest) return;
    if (!graphemes) graphemes.emplace(QTextBoundaryFinder::Grapheme, text);
    addPlacesInRun(*graphemes, from, to, places);
  };
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  qsizetype previous = 0;
  for (qsizetype next = breaks.toNextBoundary(); next >= 0; next = breaks.toNextBoundary()) {
    run(previous, next);
    previous = next;
  }
  run(previous, text.size());
  return places;
}

}  // namespace

LongRunBreaks::LongRunBreaks(const QString& text, qsizetype longest)
    : places_(placesInLongRuns(text, longest)) {
  marks_.reserve(places_.size());
  // Each mark moves the ones after it one character on.
  for (std::size_t index = 0; index < places_.size(); ++index) {
    marks_.push_back(places_[index] + qsizetype(index));
  }
}

QString LongRunBreaks::marked(const QString& piece, qsizetype start) const {
  auto place = std::lower_bound(places_.begin(), places_.end(), start);
  const auto end = std::lower_bound(place, places_.end(), start + piece.size());
  if (place == end) return piece;
  QString result;
  result.reserve(piece.size() + qsizetype(end - place));
  qsizetype copied = start;
  for (; place != end; ++place) {
    result += QStringView(piece).mid(copied - start, *place - copied);
    result += kMark;
    copied = *place;
  }
  result += QStringView(piece).mid(copied - start);
  return result;
}

QString LongRunBreaks::unmarked(const QString& shown, qsizetype shownStart) const {
  auto mark = std::lower_bound(marks_.begin(), marks_.end(), shownStart);
  const auto end = std::lower_bound(mark, marks_.end(), shownStart + shown.size());
  if (mark == end) return shown;
  QString result;
  result.reserve(shown.size());
  qsizetype copied = shownStart;
  for (; mark != end; ++mark) {
    result += QStringView(shown).mid(copied - shownStart, *mark - copied);
    copied = *mark + 1;
  }
  result += QStringView(shown).mid(copied - shownStart);
  return result;
}

}  // namespace vorn
