#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace vorn {

class ThemeController;

// The control bar's danmaku on/off pill: an eye (crossed out when off), "弹幕开"/"弹幕关" and a
// dot; light blue with a glow when on, blue-grey and slightly smaller when off. A click asks
// for the other state through clicked(); the pill shows whatever setOn() last said.
class DanmakuToggleButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr QRgb kOnColour = 0xFF64B5F6;
  static constexpr QRgb kOffColour = 0xFFB0BEC5;
  static constexpr double kOffScale = 0.97;
  static constexpr int kAnimationMs = 200;
  // Left of the text: the pill's edge, the eye and their gaps; right of it: the dot and its gaps.
  static constexpr int kBeforeText = 34;
  static constexpr int kAfterText = 18;

  explicit DanmakuToggleButton(const ThemeController& theme, bool on, QWidget* parent = nullptr);

  void setOn(bool on);
  bool isOn() const { return on_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Only setOn() changes the state.
  void nextCheckState() override {}

 private:
  void describe();
  // One size for both states, wide and high enough for the longer text at the theme's font.
  QSize fittedSize() const;

  const ThemeController& theme_;
  bool on_;
  // 1 when fully on, 0 when fully off.
  double shown_;
  QVariantAnimation animation_;
};

}  // namespace vorn
