#pragma once

#include <QPushButton>

#include "app/features/player/player_bar_icons.h"

namespace vorn {

// The pill over the picture that skips the opening or the ending.
class SkipButton : public QPushButton {
  Q_OBJECT

 public:
  SkipButton(PlayerBarIcon icon, const QString& label, const QString& objectName,
             QWidget* parent = nullptr);

  static constexpr double kTextSize = 13;
  static constexpr int kTextWeight = 500;
};

}  // namespace vorn
