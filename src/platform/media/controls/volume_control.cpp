#include "platform/media/controls/volume_control.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/media/controls/control_button.h"

namespace vorn::platform {

class VolumeControl::Slider : public QWidget {
 public:
  Slider(VolumeControl& owner, const DesktopControlsTheme& theme)
      : QWidget(&owner), owner_(owner), theme_(theme) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (width() < 2) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double thumb = theme_.volumeThumbSize;
    const QRectF track(thumb / 2, height() / 2.0 - controls_style::kVolumeSliderHeight / 2,
                       std::max(0.0, width() - thumb), controls_style::kVolumeSliderHeight);
    const double fraction = std::clamp(owner_.volume() / 100.0, 0.0, 1.0);
    painter.fillRect(track, theme_.volumeTrackColor);
    painter.fillRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()),
                     theme_.volumeActiveColor);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme_.volumeThumbColor);
    painter.drawEllipse(QPointF(track.left() + track.width() * fraction, track.center().y()),
                        thumb / 2, thumb / 2);
  }
  void mousePressEvent(QMouseEvent* event) override { request(event); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) request(event);
  }

 private:
  void request(QMouseEvent* event) {
    const double thumb = theme_.volumeThumbSize;
    const double usable = std::max(1.0, width() - thumb);
    const double fraction = std::clamp((event->position().x() - thumb / 2) / usable, 0.0, 1.0);
    emit owner_.volumeRequested(std::round(fraction * 100));
    event->accept();
  }

  VolumeControl& owner_;
  const DesktopControlsTheme& theme_;
};

VolumeControl::VolumeControl(const DesktopControlsTheme& theme, QWidget* parent)
    : QWidget(parent),
      theme_(theme),
      button_(new ControlButton(theme.buttonSize, theme.buttonColor, this)),
      slider_(new Slider(*this, theme_)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(button_);
  layout->addWidget(slider_);
  slider_->setFixedWidth(0);
  slider_->setFixedHeight(button_->height());
  sliderWidth_.setDuration(static_cast<int>(theme.volumeSliderTransition.count()));
  connect(&sliderWidth_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { slider_->setFixedWidth(value.toInt()); });
  connect(button_, &QAbstractButton::clicked, this, [this] {
    if (volume_ > 0) {
      volumeBeforeMute_ = volume_;
      emit volumeRequested(0);
    } else {
      emit volumeRequested(volumeBeforeMute_ > 0 ? volumeBeforeMute_ : 100);
    }
  });
  updateIcon();
}

int VolumeControl::sliderWidth() const { return slider_->width(); }

void VolumeControl::setVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 100.0);
  updateIcon();
  slider_->update();
}

void VolumeControl::updateIcon() {
  button_->setControlIcon(volume_ <= 0   ? ControlIcon::VolumeMuted
                          : volume_ < 50 ? ControlIcon::VolumeLow
                                         : ControlIcon::VolumeHigh);
}

void VolumeControl::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  sliderWidth_.stop();
  sliderWidth_.setStartValue(slider_->width());
  sliderWidth_.setEndValue(controls_style::kVolumeSliderWidth);
  sliderWidth_.start();
}

void VolumeControl::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  sliderWidth_.stop();
  sliderWidth_.setStartValue(slider_->width());
  sliderWidth_.setEndValue(0);
  sliderWidth_.start();
}

}  // namespace vorn::platform
