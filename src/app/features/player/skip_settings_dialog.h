#pragma once

#include <QWidget>
#include <functional>

#include "app/services/player/video_skip_settings.h"

class QCheckBox;
class QLabel;
class QSlider;

namespace vorn {

class ThemeController;

// The content of the skip settings dialog "跳过片头片尾": opening and ending
// sliders (0 to 300 s), one "自动跳过" switch for both automatic skips,
// "重置默认" and "保存". It edits a working copy; only "保存" hands it on to
// be stored, and the dialog asks to close right after.
class SkipSettingsDialog : public QWidget {
  Q_OBJECT

 public:
  using Confirm = std::function<void(VideoSkipSettings)>;

  SkipSettingsDialog(const ThemeController* theme, int openingSeconds, int endingSeconds,
                     bool autoSkip, Confirm confirm, QWidget* parent = nullptr);

  VideoSkipSettings workingCopy() const;

  // "关闭", "45秒", "1分钟", "1分30秒".
  static QString timeText(int seconds);

 signals:
  void closeRequested();

 private:
  QWidget* section(const QString& title, const QString& name, int* seconds);
  void refresh();
  void confirm();

  Confirm confirm_;
  int openingSeconds_;
  int endingSeconds_;
  bool autoSkip_;
  bool confirmed_ = false;
  QLabel* openingText_ = nullptr;
  QLabel* endingText_ = nullptr;
  QSlider* openingSlider_ = nullptr;
  QSlider* endingSlider_ = nullptr;
  QCheckBox* autoSwitch_ = nullptr;
  QLabel* notice_ = nullptr;
};

}  // namespace vorn
