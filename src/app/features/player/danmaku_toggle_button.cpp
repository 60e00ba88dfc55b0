#include "app/features/player/danmaku_toggle_button.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <QPainterPath>
#include <QSignalBlocker>

#include "app/theme/theme_controller.h"

namespace vorn {
namespace {

constexpr int kHeight = 30;
constexpr int kWidth = 92;
constexpr double kTextSize = 13;

QColor blend(QColor from, QColor to, double share) {
  return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                          float(from.greenF() + (to.greenF() - from.greenF()) * share),
                          float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

void paintEye(QPainter& painter, const QRectF& box, const QColor& colour, bool open,
              double turn) {
  painter.save();
  painter.translate(box.center());
  painter.rotate(turn);
  painter.translate(-box.center());
  QPainterPath outline;
  outline.moveTo(box.left(), box.center().y());
  outline.quadTo(box.center().x(), box.top() - box.height() * 0.15, box.right(), box.center().y());
  outline.quadTo(box.center().x(), box.bottom() + box.height() * 0.15, box.left(),
                 box.center().y());
  painter.setPen(QPen(colour, 1.6));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
  painter.setBrush(colour);
  painter.drawEllipse(box.center(), box.height() * 0.18, box.height() * 0.18);
  if (!open) painter.drawLine(box.topLeft(), box.bottomRight());
  painter.restore();
}

}  // namespace

DanmakuToggleButton::DanmakuToggleButton(const ThemeController& theme, bool on, QWidget* parent)
    : QAbstractButton(parent), theme_(theme), on_(on), shown_(on ? 1 : 0) {
  setObjectName(QStringLiteral("danmakuToggleButton"));
  setCursor(Qt::PointingHandCursor);
  // One size in both states: the bar never squeezes it, so a second click at the same spot
  // still lands on it.
  setFixedSize(fittedSize());
  connect(&theme_, &ThemeController::changed, this, [this] { setFixedSize(fittedSize()); });
  // A toggle for assistive technology; the setting, not the click, decides the state.
  setCheckable(true);
  animation_.setDuration(kAnimationMs);
  animation_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shown_ = value.toDouble();
    update();
  });
  describe();
}

QSize DanmakuToggleButton::fittedSize() const {
  const QFontMetrics metrics(theme_.theme().font(kTextSize, 700));
  const int text = std::max(metrics.horizontalAdvance(QStringLiteral("弹幕开")),
                            metrics.horizontalAdvance(QStringLiteral("弹幕关")));
  return {std::max(kWidth, kBeforeText + text + kAfterText),
          std::max(kHeight, metrics.height() + 8)};
}

QSize DanmakuToggleButton::sizeHint() const { return fittedSize(); }

void DanmakuToggleButton::setOn(bool on) {
  if (on == on_) return;
  on_ = on;
  describe();
  animation_.stop();
  animation_.setStartValue(shown_);
  animation_.setEndValue(on ? 1.0 : 0.0);
  animation_.start();
}

void DanmakuToggleButton::describe() {
  setText(on_ ? QStringLiteral("弹幕开") : QStringLiteral("弹幕关"));
  setToolTip(on_ ? QStringLiteral("关闭弹幕") : QStringLiteral("打开弹幕"));
  setAccessibleName(on_ ? QStringLiteral("弹幕已开启") : QStringLiteral("弹幕已关闭"));
  const QSignalBlocker quiet(this);
  setChecked(on_);
  update();
}

void DanmakuToggleButton::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double scale = kOffScale + (1 - kOffScale) * shown_;
  painter.translate(rect().center());
  painter.scale(scale, scale);
  painter.translate(-rect().center());
  const QColor colour = blend(QColor::fromRgba(kOffColour), QColor::fromRgba(kOnColour), shown_);
  const QRectF pill = QRectF(rect()).adjusted(2, 2, -2, -2);
  const double radius = pill.height() / 2;
  if (shown_ > 0) {
    QColor glow = colour;
    glow.setAlphaF(float(0.25 * shown_));
    painter.setPen(QPen(glow, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(pill.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
  }
  QColor fill = colour;
  fill.setAlphaF(0.16f);
  painter.setPen(QPen(colour, 1.2));
  painter.setBrush(fill);
  painter.drawRoundedRect(pill, radius, radius);

  const double turn = (on_ ? 1 - shown_ : shown_) * 90;
  const QRectF eye(pill.left() + 10, pill.center().y() - 6, 16, 12);
  paintEye(painter, eye, colour, on_, turn);
  painter.setPen(colour);
  painter.setFont(theme.font(kTextSize, 700));
  const QRectF textBox(kBeforeText, pill.top(), width() - kBeforeText - kAfterText, pill.height());
  painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QPointF(pill.right() - 11, pill.center().y()), 3, 3);
}

}  // namespace vorn
