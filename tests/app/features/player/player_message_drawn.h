// Whether the player's message is drawn over whatever else the window shows
// there (a dialog's dark barrier): its white text stays white in the window.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace vorn::testing {

inline ::testing::AssertionResult messageDrawnOnTop(QWidget& window, QLabel* message) {
  if (!message || !message->isVisible()) return ::testing::AssertionFailure() << "no message shown";
  const QImage alone = message->grab().toImage();
  const QImage shown =
      window.grab(QRect(message->mapTo(&window, QPoint()), message->size())).toImage();
  const auto lightest = [](const QColor& pixel) {
    return std::min({pixel.red(), pixel.green(), pixel.blue()});
  };
  int ink = 0;
  int kept = 0;
  for (int y = 0; y < alone.height() && y < shown.height(); ++y) {
    for (int x = 0; x < alone.width() && x < shown.width(); ++x) {
      if (lightest(alone.pixelColor(x, y)) < 230) continue;
      ++ink;
      if (lightest(shown.pixelColor(x, y)) >= 200) ++kept;
    }
  }
  if (ink <= 50) return ::testing::AssertionFailure() << "the message drew " << ink << " text pixels";
  if (kept * 10 < ink * 9) {
    return ::testing::AssertionFailure() << kept << " of " << ink << " text pixels stay white";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace vorn::testing
