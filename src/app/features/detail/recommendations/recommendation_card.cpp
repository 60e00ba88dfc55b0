#include "app/features/detail/recommendations/recommendation_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/utils/image_url.h"
#include "app/utils/json_text.h"
#include "app/ui/laid_out_network_image.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

RecommendationCard::RecommendationCard(const Json& video, double posterHeight,
                                       std::function<void()> onTap, const ThemeController& theme,
                                       NetworkImageCache* images, QWidget* parent)
    : QWidget(parent),
      title_(titleOf(video)),
      posterHeight_(posterHeight),
      onTap_(std::move(onTap)),
      theme_(theme) {
  setCursor(Qt::PointingHandCursor);
  setToolTip(plainToolTip(title_));
  const QString address = normalizeImageUrl(posterOf(video));
  if (images && !address.isEmpty()) {
    auto* picture = new LaidOutNetworkImage(
        *this, *images, [this] { return QSizeF(width(), posterHeight_); },
        [this](QImage image) {
          poster_ = std::move(image);
          update();
        });
    picture->setUrl(address);
  }
}

QString RecommendationCard::posterOf(const Json& video) {
  const Json* poster = jsonFirstPresent(video, {"image_url", "slide_image_url", "vod_pic"});
  return poster != nullptr ? jsonTextForm(*poster).value_or(QString()) : QString();
}

QString RecommendationCard::titleOf(const Json& video) {
  if (!video.is_object()) return {};
  const auto found = video.find("vod_name");
  return found == video.end() ? QString() : jsonTextForm(*found).value_or(QString());
}

void RecommendationCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppThemeData& theme = theme_.theme();
  const QRectF box(0, 0, width(), posterHeight_);
  QPainterPath rounded;
  rounded.addRoundedRect(box, 8, 8);
  painter.fillPath(rounded, theme.colors.surfaceVariant);
  if (!poster_.isNull()) {
    painter.save();
    painter.setClipPath(rounded);
    const QSizeF scaled = QSizeF(poster_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2,
                        box.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    painter.drawImage(target, poster_);
    painter.restore();
  } else {
    const double icon = std::min(32.0, box.height() / 3);
    AppIcons::paint(painter, AppIcon::film,
                    QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
                    theme.colors.textHint);
  }
  painter.setFont(theme.font(12));
  painter.setPen(theme.colors.textPrimary);
  const QRectF titleBox(0, posterHeight_ + 5, width(), height() - posterHeight_ - 5);
  painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop,
                   painter.fontMetrics().elidedText(title_, Qt::ElideRight, width()));
}

void RecommendationCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) {
    onTap_();
  }
}

}  // namespace vorn
