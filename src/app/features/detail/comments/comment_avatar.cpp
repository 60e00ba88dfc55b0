#include "app/features/detail/comments/comment_avatar.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/features/detail/comments/comment_readers.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_theme.h"
#include "app/utils/image_url.h"
#include "app/ui/network_image_loader.h"

namespace vorn {

CommentAvatar::CommentAvatar(const QString& url, const QString& name, int radius,
                             NetworkImageCache* images, QWidget* parent)
    : QWidget(parent), letter_(comment_readers::avatarFallbackLetter(name)) {
  setObjectName(QStringLiteral("commentAvatar"));
  setFixedSize(radius * 2, radius * 2);
  const QString address = normalizeImageUrl(url);
  if (images && !address.isEmpty()) {
    loadNetworkImage(*images, address, imagePixelsFor(*this, size()), lifetime_.token(),
                     [this](QImage image) {
      picture_ = std::move(image);
      update();
    });
  }
}

void CommentAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  QPainterPath circle;
  circle.addEllipse(box);
  QColor tint = QColor::fromRgba(AppTheme::kAccent);
  tint.setAlphaF(0.15);
  painter.fillPath(circle, tint);
  if (!picture_.isNull()) {
    painter.setClipPath(circle);
    painter.drawImage(box, picture_.scaled(size() * devicePixelRatioF(),
                                           Qt::KeepAspectRatioByExpanding,
                                           Qt::SmoothTransformation));
    return;
  }
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(std::max(8, height() * 4 / 9));
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(AppTheme::kAccent));
  painter.drawText(box, Qt::AlignCenter, letter_);
}

}  // namespace vorn
