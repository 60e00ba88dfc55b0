#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/json.h"

class QLabel;
class QScrollArea;

namespace vorn {

class ThemeController;

// One play source: its name (a present "source_name", else "name", else
// "线路" and its position) and its access badge ("vip" gives "VIP", "login"
// gives "登录", compared exactly). Selected, it is drawn on the accent
// gradient in white; a tap always reports, also on the current source.
class SourceButton : public QAbstractButton {
  Q_OBJECT

 public:
  SourceButton(int index, const Json& source, const ThemeController& theme,
               QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QString name() const { return name_; }
  // "VIP", "登录" or "" (no badge).
  QString badge() const { return badge_; }

  static QString nameOf(int index, const Json& source);
  static QString badgeOf(const Json& source);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
  QString name_;
  QString badge_;
  bool selected_ = false;
  // 0 unselected .. 1 selected, animated over 180 ms.
  double selection_ = 0;
};

// The source selector of the detail page's video panel: the header
// "播放线路" with the count " 条可用" (and "拖动查看更多" from five sources)
// over a 48-high row of source buttons that scrolls sideways by dragging.
class SourceSelector : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    // The enabled play sources, in the service's order.
    Json sources = Json::array();
    std::int64_t currentSourceIndex = 0;
    // A tap on a source button (the page decides what it does).
    std::function<void(std::int64_t index)> onSwitchSource;
  };

  SourceSelector(Inputs inputs, const ThemeController& theme, QWidget* parent = nullptr);

  // Rebuilds the buttons when the sources changed, else only the selection.
  void setInputs(Inputs inputs);
  SourceButton* sourceButton(std::int64_t index) const;
  // Scrolls the row so that the button of `index` is in view.
  void ensureSourceVisible(std::int64_t index, bool animate = true);

 private:
  void rebuildButtons();
  void applyTheme();

  Inputs inputs_;
  const ThemeController& theme_;
  QLabel* title_ = nullptr;
  QLabel* count_ = nullptr;
  QWidget* hint_ = nullptr;
  QScrollArea* row_ = nullptr;
  QWidget* rowContent_ = nullptr;
  std::vector<SourceButton*> buttons_;
};

}  // namespace vorn
