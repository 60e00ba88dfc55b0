#include "app/ui/video_card.h"

#include "app/ui/laid_out_network_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/clamped_label.h"
#include "app/utils/image_url.h"
#include "app/utils/json_text.h"
#include "platform/http/image_source.h"

namespace vorn {

namespace {

constexpr int kPreferredWidth = 180;
constexpr double kBadgeOpacity = 0.75;

}  // namespace

VideoCard::VideoCard(Json video, std::function<void()> onTap, const ThemeController& theme,
                     platform::ImageSource& images, QWidget* parent)
    : QWidget(parent),
      video_(std::move(video)),
      onTap_(std::move(onTap)),
      theme_(theme),
      images_(images),
      title_(pickFirstNonEmpty(video_, kTitleKeys)),
      posterUrl_(normalizeImageUrl(pickFirstNonEmpty(video_, kPosterKeys))),
      remarks_(pickFirstNonEmpty(video_, kRemarksKeys)),
      year_(pickFirstNonEmpty(video_, kYearKeys)) {
  setObjectName(QStringLiteral("videoCard"));
  setCursor(Qt::PointingHandCursor);
  connect(&theme_, &ThemeController::changed, this, qOverload<>(&QWidget::update));
  // Laid out, the card may take another size than it asks for: the fetch waits
  // for the event loop, when the layout has given it its size.
  auto* poster = new LaidOutNetworkImage(
      *this, images_, [this] { return posterBox(); },
      [this](QImage image) {
        poster_ = std::move(image);
        update();
        emit posterLoaded();
      });
  poster->askBeforeLayout();
  poster->setUrl(posterUrl_);
}

QString VideoCard::pickFirstNonEmpty(const Json& video, std::initializer_list<const char*> keys) {
  return jsonPickText(video, keys);
}

QString VideoCard::shownTitle() const {
  return title_.isEmpty() ? QStringLiteral("未知") : title_;
}

// The poster box at the card's size once it has one, else at the size it asks for.
QSizeF VideoCard::posterBox() const {
  return posterRectFor(testAttribute(Qt::WA_Resized) ? size() : sizeHint()).size();
}

QFont VideoCard::titleFont() const { return theme_.theme().font(metrics::kCardTitleSize, 600); }

QFont VideoCard::yearFont() const { return theme_.theme().font(metrics::kCardYearSize, 400); }

// The lines grow with the text size the user chose; the poster takes what is left.
int VideoCard::titleLineHeight() const {
  return std::max(metrics::kCardTitleMinHeight, QFontMetrics(titleFont()).height());
}

int VideoCard::yearLineHeight() const {
  return std::max(metrics::kCardYearMinHeight, QFontMetrics(yearFont()).height());
}

int VideoCard::textBlockHeight() const {
  int height = metrics::kCardTitleGap + titleLineHeight();
  if (!year_.isEmpty()) height += yearLineHeight();
  return height;
}

QSize VideoCard::sizeHint() const {
  return QSize(kPreferredWidth,
               static_cast<int>(kPreferredWidth / metrics::kPosterAspect) + textBlockHeight());
}

QRectF VideoCard::posterRect() const { return posterRectFor(size()); }

QRectF VideoCard::posterRectFor(const QSize& cardSize) const {
  const double availableHeight = std::max(0, cardSize.height() - textBlockHeight());
  const double posterWidth =
      std::min<double>(cardSize.width(), availableHeight * metrics::kPosterAspect);
  return QRectF(0, 0, posterWidth, posterWidth / metrics::kPosterAspect);
}

void VideoCard::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = posterRect();
  paintPoster(painter, box);
  if (!remarks_.isEmpty()) paintBadge(painter, box);

  double y = box.bottom() + metrics::kCardTitleGap;
  painter.setFont(titleFont());
  painter.setPen(theme.colors.textPrimary);
  const QFontMetrics titleMetrics(titleFont());
  const int titleHeight = titleLineHeight();
  painter.drawText(QRectF(0, y, width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   elideToWidth(shownTitle(), titleMetrics, width()));
  y += titleHeight;
  if (year_.isEmpty()) return;
  painter.setFont(yearFont());
  painter.setPen(theme.colors.textHint);
  painter.drawText(QRectF(0, y, width(), yearLineHeight()), Qt::AlignLeft | Qt::AlignVCenter, year_);
}

void VideoCard::paintPoster(QPainter& painter, const QRectF& box) const {
  const AppThemeData& theme = theme_.theme();
  QPainterPath clip;
  clip.addRoundedRect(box, metrics::kCardRadius, metrics::kCardRadius);
  painter.save();
  painter.setClipPath(clip);
  if (poster_.isNull()) {
    painter.fillRect(box, theme.colors.surfaceVariant);
    const double icon = metrics::kPosterPlaceholderIcon;
    AppIcons::paint(painter, AppIcon::film,
                    QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon),
                    theme.colors.textHint);
  } else {
    paintCoverImage(painter, cover_, poster_, box);
  }
  painter.restore();
}

QFont VideoCard::badgeFont() const { return theme_.theme().font(metrics::kBadgeTextSize, 500); }

// A remark that does not fit is cut at its start: its end carries what
// matters ("更新至第18集", "全36集").
QString VideoCard::shownRemarks() const { return shownRemarksFor(posterRect()); }

QString VideoCard::shownRemarksFor(const QRectF& box) const {
  const double maxTextWidth = box.width() - 2 * metrics::kBadgeInset - 2 * metrics::kBadgePaddingX;
  if (remarks_.isEmpty() || maxTextWidth <= 0) return {};
  return elideStartToWidth(remarks_, QFontMetrics(badgeFont()), static_cast<int>(maxTextWidth));
}

void VideoCard::paintBadge(QPainter& painter, const QRectF& box) const {
  const QFont font = badgeFont();
  const QFontMetrics fontMetrics(font);
  const QString text = shownRemarksFor(box);
  if (text.isEmpty()) return;
  const double textWidth = fontMetrics.horizontalAdvance(text);
  const double badgeHeight = fontMetrics.height() + 2 * metrics::kBadgePaddingY;
  const QRectF badge(box.right() - metrics::kBadgeInset - textWidth - 2 * metrics::kBadgePaddingX,
                     box.bottom() - metrics::kBadgeInset - badgeHeight,
                     textWidth + 2 * metrics::kBadgePaddingX, badgeHeight);
  QColor veil(Qt::black);
  veil.setAlphaF(kBadgeOpacity);
  painter.setPen(Qt::NoPen);
  painter.setBrush(veil);
  painter.drawRoundedRect(badge, metrics::kBadgeRadius, metrics::kBadgeRadius);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter, text);
}

void VideoCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
      onTap_) {
    onTap_();
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace vorn
