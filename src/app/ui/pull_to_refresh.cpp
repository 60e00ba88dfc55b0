#include "app/ui/pull_to_refresh.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/ui/progress_spinner.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace {

// Two notches of the wheel past the top, or a drag of 80 pixels.
constexpr int kWheelPull = 240;
constexpr double kDragPull = 80;
constexpr int kSpinnerSize = 28;
constexpr int kSpinnerTop = 10;

}  // namespace

PullToRefreshArea::PullToRefreshArea(const ThemeController& theme, Refresh onRefresh,
                                     QWidget* parent)
    : QScrollArea(parent),
      onRefresh_(std::move(onRefresh)),
      spinner_(new ProgressSpinner(theme, kSpinnerSize, this)) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  spinner_->hide();
}

void PullToRefreshArea::pull() {
  if (refreshing_ || !onRefresh_) return;
  platform::fireAndForget(runRefresh(), QStringLiteral("pull to refresh"));
}

QCoro::Task<void> PullToRefreshArea::runRefresh() {
  const platform::AliveToken alive = lifetime_.token();
  refreshing_ = true;
  placeSpinner();
  spinner_->show();
  spinner_->raise();
  QCoro::Task<void> refresh = onRefresh_();
  try {
    co_await refresh;
  } catch (...) {
  }
  if (!alive) co_return;
  refreshing_ = false;
  spinner_->hide();
}

void PullToRefreshArea::placeSpinner() {
  spinner_->setGeometry((width() - kSpinnerSize) / 2, kSpinnerTop, kSpinnerSize, kSpinnerSize);
}

void PullToRefreshArea::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  placeSpinner();
}

void PullToRefreshArea::wheelEvent(QWheelEvent* event) {
  const int dy = event->angleDelta().y();
  if (dy > 0 && verticalScrollBar()->value() == verticalScrollBar()->minimum()) {
    pulledWheel_ += dy;
    if (pulledWheel_ >= kWheelPull) {
      pulledWheel_ = 0;
      pull();
    }
    event->accept();
    return;
  }
  pulledWheel_ = 0;
  QScrollArea::wheelEvent(event);
}

bool PullToRefreshArea::viewportEvent(QEvent* event) {
  // Presses on the page's background (not taken by a card or a button).
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      dragging_ = mouse->button() == Qt::LeftButton &&
                  verticalScrollBar()->value() == verticalScrollBar()->minimum();
      dragStartY_ = mouse->position().y();
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (dragging_ && mouse->position().y() - dragStartY_ >= kDragPull) pull();
      dragging_ = false;
      break;
    }
    default:
      break;
  }
  return QScrollArea::viewportEvent(event);
}

}  // namespace vorn
