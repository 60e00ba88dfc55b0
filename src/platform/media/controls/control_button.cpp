#include "platform/media/controls/control_button.h"

#include <QPainter>
#include <QPainterPath>

namespace vorn::platform {
namespace {

void paintSpeaker(QPainter& painter, const QRectF& r) {
  QPainterPath speaker;
  speaker.moveTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.38);
  speaker.lineTo(r.left() + r.width() * 0.30, r.top() + r.height() * 0.38);
  speaker.lineTo(r.left() + r.width() * 0.52, r.top() + r.height() * 0.18);
  speaker.lineTo(r.left() + r.width() * 0.52, r.top() + r.height() * 0.82);
  speaker.lineTo(r.left() + r.width() * 0.30, r.top() + r.height() * 0.62);
  speaker.lineTo(r.left() + r.width() * 0.12, r.top() + r.height() * 0.62);
  speaker.closeSubpath();
  painter.fillPath(speaker, painter.pen().color());
}

void paintWave(QPainter& painter, const QRectF& r, double reach) {
  const QRectF arc(r.left() + r.width() * (0.52 - reach), r.top() + r.height() * (0.5 - reach),
                   r.width() * reach * 2, r.height() * reach * 2);
  painter.drawArc(arc, -50 * 16, 100 * 16);
}

}  // namespace

void paintControlIcon(QPainter& painter, const QRectF& area, ControlIcon icon,
                      const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, std::max(1.5, area.width() / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const QRectF r = area.adjusted(area.width() * 0.1, area.height() * 0.1, -area.width() * 0.1,
                                 -area.height() * 0.1);
  switch (icon) {
    case ControlIcon::Play: {
      QPainterPath triangle;
      triangle.moveTo(r.left() + r.width() * 0.25, r.top() + r.height() * 0.12);
      triangle.lineTo(r.left() + r.width() * 0.85, r.center().y());
      triangle.lineTo(r.left() + r.width() * 0.25, r.bottom() - r.height() * 0.12);
      triangle.closeSubpath();
      painter.fillPath(triangle, color);
      break;
    }
    case ControlIcon::Pause: {
      const double barWidth = r.width() * 0.22;
      painter.fillRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.12, barWidth,
                              r.height() * 0.76),
                       color);
      painter.fillRect(QRectF(r.right() - r.width() * 0.2 - barWidth, r.top() + r.height() * 0.12,
                              barWidth, r.height() * 0.76),
                       color);
      break;
    }
    case ControlIcon::VolumeHigh:
      paintSpeaker(painter, r);
      paintWave(painter, r, 0.18);
      paintWave(painter, r, 0.34);
      break;
    case ControlIcon::VolumeLow:
      paintSpeaker(painter, r);
      paintWave(painter, r, 0.18);
      break;
    case ControlIcon::VolumeMuted:
      paintSpeaker(painter, r);
      painter.drawLine(QPointF(r.left() + r.width() * 0.64, r.top() + r.height() * 0.36),
                       QPointF(r.left() + r.width() * 0.9, r.top() + r.height() * 0.64));
      painter.drawLine(QPointF(r.left() + r.width() * 0.9, r.top() + r.height() * 0.36),
                       QPointF(r.left() + r.width() * 0.64, r.top() + r.height() * 0.64));
      break;
    case ControlIcon::Fullscreen:
    case ControlIcon::FullscreenExit: {
      // Four corners, pointing out (enter) or in (exit).
      const double arm = r.width() * 0.28;
      const bool out = icon == ControlIcon::Fullscreen;
      const QRectF box =
          r.adjusted(r.width() * 0.1, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.1);
      const QPointF corners[] = {box.topLeft(), box.topRight(), box.bottomRight(),
                                 box.bottomLeft()};
      for (const QPointF& corner : corners) {
        const double dx = corner.x() < box.center().x() ? 1 : -1;
        const double dy = corner.y() < box.center().y() ? 1 : -1;
        const QPointF tip = out ? corner : corner + QPointF(dx * arm, dy * arm);
        const double sx = out ? dx : -dx;
        const double sy = out ? dy : -dy;
        painter.drawLine(tip, tip + QPointF(sx * arm, 0));
        painter.drawLine(tip, tip + QPointF(0, sy * arm));
      }
      break;
    }
  }
  painter.restore();
}

ControlButton::ControlButton(int size, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), size_(size), color_(color) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void ControlButton::setControlIcon(std::optional<ControlIcon> icon) {
  if (icon == controlIcon_) return;
  controlIcon_ = icon;
  update();
}

QSize ControlButton::sizeHint() const { return {size_ + 8, size_ + 8}; }

void ControlButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF area((width() - size_) / 2.0, (height() - size_) / 2.0, size_, size_);
  QColor color = color_;
  if (!isEnabled()) color.setAlphaF(color.alphaF() * 0.38);
  if (underMouse() && isEnabled()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 30));
    painter.drawEllipse(rect());
  }
  if (controlIcon_) {
    paintControlIcon(painter, area, *controlIcon_, color);
  } else if (!icon().isNull()) {
    icon().paint(&painter, area.toRect(), Qt::AlignCenter,
                 isEnabled() ? QIcon::Normal : QIcon::Disabled);
  }
}

}  // namespace vorn::platform
