#pragma once

#include <qcoro/qcorotask.h>

#include <QScrollArea>
#include <functional>

#include "platform/async/lifetime_guard.h"

namespace vorn {

class ProgressSpinner;
class ThemeController;

// A vertical scroll area that can be pulled down at its top to refresh: a
// wheel turned upwards past the top, or a drag downwards with the mouse,
// runs onRefresh and shows a spinner at the top until it ends. One refresh
// at a time.
class PullToRefreshArea : public QScrollArea {
  Q_OBJECT

 public:
  using Refresh = std::function<QCoro::Task<void>()>;

  PullToRefreshArea(const ThemeController& theme, Refresh onRefresh, QWidget* parent = nullptr);

  // Runs the refresh as a pull would; does nothing while one runs.
  void pull();
  bool isRefreshing() const { return refreshing_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  QCoro::Task<void> runRefresh();
  void placeSpinner();

  Refresh onRefresh_;
  ProgressSpinner* spinner_;
  bool refreshing_ = false;
  int pulledWheel_ = 0;
  bool dragging_ = false;
  double dragStartY_ = 0;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
