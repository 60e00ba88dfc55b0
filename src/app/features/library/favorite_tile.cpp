#include "app/features/library/favorite_tile.h"

#include <QPainter>

#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/browse_colors.h"
#include "app/theme/browse_metrics.h"
#include "app/ui/video_card.h"

namespace vorn {

namespace bm = metrics::browse;

FavoriteRemoveButton::FavoriteRemoveButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("favoriteRemoveButton"));
  setToolTip(QStringLiteral("移除收藏"));
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

QSize FavoriteRemoveButton::sizeHint() const {
  return {bm::kFavoriteRemoveButton, bm::kFavoriteRemoveButton};
}

void FavoriteRemoveButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(browse_colors::rgba(browse_colors::kRowArrow));
  painter.drawEllipse(QRectF(rect()));
  const int inset = bm::kFavoriteRemoveInset;
  AppIcons::paint(painter, AppIcon::close, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                  QColor::fromRgba(browse_colors::kOnRowArrow));
}

FavoriteTile::FavoriteTile(const Json& card, std::function<void()> onOpen,
                           const ThemeController& theme, NetworkImageCache& images,
                           QWidget* parent)
    : QWidget(parent),
      card_(new VideoCard(card, std::move(onOpen), theme, images, this)),
      remove_(new FavoriteRemoveButton(this)) {
  setObjectName(QStringLiteral("favoriteTile"));
  card_->setObjectName(QStringLiteral("favoriteCard"));
  connect(remove_, &QAbstractButton::clicked, this, &FavoriteTile::removeRequested);
}

void FavoriteTile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  card_->setGeometry(rect());
  const QRectF poster = card_->posterRect();
  remove_->move(
      static_cast<int>(poster.right()) - bm::kFavoriteRemoveButton - bm::kFavoriteRemoveInset,
      static_cast<int>(poster.top()) + bm::kFavoriteRemoveInset);
  remove_->raise();
}

}  // namespace vorn
