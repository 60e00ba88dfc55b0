#pragma once

#include <QAbstractButton>
#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/theme/app_icons.h"
#include "platform/core/json_fwd.h"

namespace vorn::platform {
class WindowController;
}

namespace vorn {

class ThemeController;
class TitleSearchBox;

// One of the window buttons at the right end of the title bar: 46 x 40 with
// a 16 icon; hovered, the close button turns red with a white icon and the
// others take the highest surface-container step. It never takes the keyboard
// focus.
class WindowButton : public QAbstractButton {
  Q_OBJECT

 public:
  WindowButton(AppIcon icon, bool isClose, const ThemeController& theme,
               QWidget* parent = nullptr);

  void setAppIcon(AppIcon icon);
  AppIcon appIcon() const { return icon_; }
  // The close button's hover fill instead of the theme's error colour.
  void setCloseHoverColor(const QColor& color) { closeHover_ = color; }
  bool isHovered() const { return hovered_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  AppIcon icon_;
  bool isClose_;
  const ThemeController& theme_;
  bool hovered_ = false;
  QColor closeHover_;
};

// The main window's own title bar (the system's is hidden): the application
// name on the drag area, the caller's actions, and the window buttons
// (minimise, maximise or restore, close), with the search box centred over
// the whole bar. None of the bar's buttons takes the keyboard focus. Pressing and moving on the drag area moves the window; a
// double click there maximises or restores it.
class CustomTitleBar : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    QString title;
    std::vector<QWidget*> actions;  // placed between the drag area and the window buttons
    std::function<void()> onCloseRequested;
    // The search box: a trimmed, non-empty query; clearing the history; the
    // suggestions of a text (never fails); earlier queries, newest first; the
    // hot words in the service's order.
    std::function<void(const QString& text)> onSearch;
    std::function<void()> onClearHistory;
    std::function<QCoro::Task<vorn::Json>(QString text)> fetchSuggestions;
    QStringList searchHistory;
    QStringList hotKeywords;
  };

  CustomTitleBar(Inputs inputs, platform::WindowController* window, const ThemeController& theme,
                 QWidget* parent = nullptr);

  bool isMaximized() const { return maximized_; }
  QWidget* dragArea() const;
  TitleSearchBox* searchBox() const { return searchBox_; }
  // 420 from a bar of 900 up, else the bar less 320 within 240..360.
  static int searchBoxWidthFor(int barWidth);

  void setSearchHistory(const QStringList& history);
  void setHotKeywords(const QStringList& words);
  // The query whose results the main screen shows (none: none).
  void setQuery(const std::optional<QString>& query);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class DragArea;

  void updateWindowState();
  void toggleMaximized();

  Inputs inputs_;
  QPointer<platform::WindowController> window_;
  const ThemeController& theme_;
  DragArea* dragArea_ = nullptr;
  WindowButton* maximizeButton_ = nullptr;
  TitleSearchBox* searchBox_ = nullptr;
  bool maximized_ = false;
};

}  // namespace vorn
