#include "app/widgets/video_player/player_layers.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/video_player/video_player_state.h"

namespace vorn {

PlayerLayers::PlayerLayers(QWidget* parent) : QWidget(parent), overlay_(new QWidget(this)) {
  setObjectName(QStringLiteral("playerLayers"));
  overlay_->setObjectName(QStringLiteral("playerErrorPanel"));
  auto* layout = new QVBoxLayout(overlay_);
  layout->addStretch();
  errorMessage_ = new QLabel(overlay_);
  errorMessage_->setObjectName(QStringLiteral("playerErrorMessage"));
  errorMessage_->setAlignment(Qt::AlignCenter);
  errorMessage_->setWordWrap(true);
  layout->addWidget(errorMessage_);
  retryButton_ = new QPushButton(QStringLiteral("重试"), overlay_);
  retryButton_->setObjectName(QStringLiteral("playerRetryButton"));
  layout->addWidget(retryButton_, 0, Qt::AlignHCenter);
  layout->addStretch();
  overlay_->hide();
  connect(retryButton_, &QPushButton::clicked, this, &PlayerLayers::retryRequested);
}

void PlayerLayers::setDanmakuLayer(QWidget* layer) {
  if (layer == danmaku_) return;
  delete danmaku_;
  danmaku_ = layer;
  if (danmaku_) {
    danmaku_->setParent(this);
    danmaku_->setAttribute(Qt::WA_TransparentForMouseEvents);
    danmaku_->show();
  }
  stack();
}

void PlayerLayers::setControls(QWidget* controls) {
  if (controls == controls_) return;
  delete controls_;
  controls_ = controls;
  if (controls_) {
    controls_->setParent(this);
    controls_->show();
  }
  stack();
}

void PlayerLayers::showOverlay(const PlaybackOverlayState& state) {
  errorMessage_->setText(state.errorMessage);
  overlay_->setVisible(state.hasError);
  stack();
}

void PlayerLayers::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  stack();
}

void PlayerLayers::stack() {
  // The failure panel lies over the controls so that its retry button takes
  // the press; it is hidden otherwise.
  for (QWidget* layer : {danmaku_.data(), controls_.data(), overlay_}) {
    if (layer == nullptr) continue;
    layer->setGeometry(rect());
    layer->raise();
  }
}

}  // namespace vorn
