#include "platform/media/fullscreen_page.h"

#include <QEvent>
#include <QPalette>

#include "platform/media/video_view.h"

namespace vorn::platform {

FullscreenPage::FullscreenPage(VideoView& view, QWidget* window) : QWidget(window), view_(&view) {
  setObjectName(QStringLiteral("vornFullscreenPage"));
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setGeometry(window->rect());
  window->installEventFilter(this);
}

FullscreenPage* FullscreenPage::openIn(QWidget* window) {
  return window ? window->findChild<FullscreenPage*>(QString(), Qt::FindDirectChildrenOnly)
                : nullptr;
}

void FullscreenPage::setContent(QWidget* content) {
  content_ = content;
  if (content_) content_->setGeometry(rect());
}

bool FullscreenPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void FullscreenPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_) content_->setGeometry(rect());
}

}  // namespace vorn::platform
