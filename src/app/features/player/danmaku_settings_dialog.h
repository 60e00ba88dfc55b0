#pragma once

#include <qcoro/qcorotask.h>

#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/danmaku_settings.h"
#include "app/utils/double_notifier.h"

class QAbstractButton;
class QCheckBox;

namespace vorn {

class ThemeController;

// One slider row: the label on the left and the value text on the right above a slider over
// min..max in `divisions` steps. Without a change handler the slider is disabled.
class DanmakuSliderRow : public QWidget {
  Q_OBJECT

 public:
  DanmakuSliderRow(const ThemeController& theme, const QString& label, const QString& name,
                   QWidget* parent = nullptr);

  void set(int divisions, std::function<void(double)> onChanged, const QString& valueText,
           double max, double min, double value);
  QSlider* slider() const { return slider_; }
  QString valueText() const { return value_->text(); }

 private:
  QLabel* value_;
  QSlider* slider_;
  std::function<void(double)> onChanged_;
  double min_ = 0;
  double max_ = 1;
  int divisions_ = 1;
};

// The danmaku settings dialog's content. It edits a working copy that reaches the players only
// through "确定"; the line counts follow the windowed player's height while it is open.
class DanmakuSettingsDialog : public QWidget {
  Q_OBJECT

 public:
  // Takes the working copy "确定" confirmed; the dialog asks to close right after.
  using Confirm = std::function<void(DanmakuSettings)>;

  DanmakuSettingsDialog(const ThemeController& theme, DanmakuSettings initial,
                        DoubleNotifier* playerHeight, Confirm confirm, QWidget* parent = nullptr);

  const DanmakuSettings& workingCopy() const { return working_; }
  // M: the windowed lines that fit the player for the working copy's font size.
  int maxLines() const;

  // The speed as the dialog shows it: one decimal, halves up, then "x".
  static QString speedText(double speed);

 signals:
  // The close icon, "取消", or "确定" once it has handed the working copy over.
  void closeRequested();

 private:
  void change(const DanmakuSettings::Changes& changes);
  void refresh();
  void confirm();
  QWidget* heading(const QString& text);
  QAbstractButton* choice(const QString& text, const QString& name, bool radio,
                          std::function<void()> onClick);

  const ThemeController& theme_;
  DanmakuSettings working_;
  QPointer<DoubleNotifier> playerHeight_;
  Confirm confirm_;
  QCheckBox* enabled_ = nullptr;
  std::vector<std::pair<DanmakuDisplayMode, QAbstractButton*>> modes_;
  DanmakuSliderRow* speed_ = nullptr;
  DanmakuSliderRow* opacity_ = nullptr;
  DanmakuSliderRow* fontSize_ = nullptr;
  DanmakuSliderRow* fullscreenLines_ = nullptr;
  QCheckBox* autoFill_ = nullptr;
  QLabel* maxLinesText_ = nullptr;
  DanmakuSliderRow* windowLines_ = nullptr;
  std::vector<std::pair<QString, QAbstractButton*>> colorModes_;
  std::vector<std::pair<QString, QAbstractButton*>> strokeModes_;
  bool confirmed_ = false;
};

// The control bar's icon button that opens the dialog ("弹幕样式设置").
QAbstractButton* makeDanmakuSettingsButton(const ThemeController& theme, QWidget* parent);

// Opens the dialog over `host` with `shown` as its working copy. Ends when the dialog has closed:
// with the working copy when "确定" closed it, none when the close icon, "取消", Escape, a tap
// beside it or the host's end did. Saving is the caller's (VideoPlayerDanmaku::openDialog).
QCoro::Task<std::optional<DanmakuSettings>> showDanmakuSettingsDialog(QWidget* host,
                                                                      const ThemeController& theme,
                                                                      DanmakuSettings shown,
                                                                      DoubleNotifier* playerHeight);

}  // namespace vorn
