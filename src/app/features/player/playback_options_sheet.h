#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/media/video_output_settings.h"

namespace vorn {

class ThemeController;

// The content of the options sheet "播放设置": rate, aspect ratio and fit
// chips, the current resolution, the screenshot folder with its picker, and
// the way to the shortcut dialog.
class PlaybackOptionsSheet : public QWidget {
  Q_OBJECT

 public:
  struct Values {
    double rate = 1.0;
    QString aspectRatio;
    platform::VideoFit fit = platform::VideoFit::Contain;
    QString resolutionText;
    std::optional<QString> screenshotDirectory;
  };
  struct Actions {
    std::function<void(double)> chooseRate;
    std::function<void(QString)> chooseAspectRatio;
    std::function<void(platform::VideoFit)> chooseFit;
    std::function<void()> chooseScreenshotDirectory;
    std::function<void()> openShortcuts;
  };

  // With a theme the title follows the font settings.
  PlaybackOptionsSheet(Values values, Actions actions, const ThemeController* theme = nullptr,
                       QWidget* parent = nullptr);

  static const QList<double>& rates();
  // The rate with at least one decimal and "x": 0.5x, 0.75x, 1.0x.
  static QString rateLabel(double rate);
  static const QStringList& aspectRatios();

 private:
  QWidget* heading(const QString& text);
  QWidget* chips(const QString& name, const QStringList& labels, int selected,
                 std::function<void(int)> onChoose);
};

}  // namespace vorn
