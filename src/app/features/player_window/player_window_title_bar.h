#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace vorn {

class ThemeController;
class WindowButton;

// The player window's 52-high title bar: a drag area with the play mark and
// the video's title (a press and move drags the window, a double click
// maximises or restores it), then the buttons "最小化", "最大化"/"还原" and
// "关闭播放窗口".
class PlayerWindowTitleBar : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> onDrag;
    std::function<void()> onMinimize;
    std::function<void()> onToggleMaximize;
    std::function<void()> onClose;
  };

  PlayerWindowTitleBar(Actions actions, const ThemeController& theme, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  QString title() const;
  void setMaximized(bool maximized);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class DragArea;
  class TitleLabel;
  void applyTheme();

  Actions actions_;
  const ThemeController& theme_;
  DragArea* dragArea_ = nullptr;
  QLabel* mark_ = nullptr;
  TitleLabel* title_ = nullptr;
  WindowButton* maximize_ = nullptr;
};

}  // namespace vorn
