#include "app/features/home/home_module_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/browse_colors.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/features/home/lazy_row.h"
#include "app/features/home/section_accent.h"
#include "app/ui/video_card.h"
#include "app/theme/themed_widget.h"
#include "app/ui/clamped_label.h"

namespace vorn {

namespace bm = metrics::browse;


ShuffleButton::ShuffleButton(const ThemeController& theme, QWidget* parent)
    : QAbstractButton(parent), theme_(theme), turn_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("guessShuffle"));
  setText(QStringLiteral("换一换"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  turn_->setDuration(bm::kShuffleTurnMs);
  turn_->setStartValue(0.0);
  turn_->setEndValue(180.0);
  connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    angle_ = value.toDouble();
    update();
  });
}

void ShuffleButton::setRefreshing(bool refreshing) {
  refreshing_ = refreshing;
  setEnabled(!refreshing);
  if (refreshing) {
    turn_->start();
  } else {
    turn_->stop();
    angle_ = 0;
  }
  update();
}

QSize ShuffleButton::sizeHint() const {
  return QSize(QFontMetrics(theme_.theme().font(14, 500)).horizontalAdvance(text()) + 36, 30);
}

void ShuffleButton::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = theme.colors.textSecondary;
  painter.save();
  painter.translate(11, height() / 2.0);
  painter.rotate(angle_);
  AppIcons::paint(painter, AppIcon::refresh, QRectF(-8, -8, 16, 16), ink);
  painter.restore();
  painter.setFont(theme.font(14, 500));
  painter.setPen(ink);
  painter.drawText(QRectF(24, 0, width() - 24, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

HomeModuleRow::HomeModuleRow(const QString& title, Json videos, Callbacks callbacks,
                             const ThemeController& theme, NetworkImageCache& images,
                             QWidget* parent)
    : QWidget(parent),
      title_(title),
      videos_(std::move(videos)),
      callbacks_(std::move(callbacks)),
      row_(new LazyRow(bm::kHomeCardWidth, bm::kHomeCardGap, this)) {
  setObjectName(QStringLiteral("homeModule"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(new SectionAccent(this));
  auto* label = new ClampedLabel(title_, 1, this);
  label->setObjectName(QStringLiteral("homeModuleTitle"));
  setThemedFont(label, theme, bm::kSectionTitleSize, 700);
  setThemedLabelColor(label, theme, &DesktopThemeColors::textPrimary);
  header->addWidget(label, 1);
  if (callbacks_.onShuffle) {
    shuffle_ = new ShuffleButton(theme, this);
    connect(shuffle_, &QAbstractButton::clicked, this, [this] { callbacks_.onShuffle(); });
    header->addWidget(shuffle_);
  }
  layout->addLayout(header);

  row_->setFixedHeight(bm::kHomeRowHeight);
  row_->setObjectName(QStringLiteral("homeRow"));
  layout->addWidget(row_);
  const int count = videos_.is_array() ? static_cast<int>(videos_.size()) : 0;
  row_->setItems(count, [this, themeOf = &theme, imagesOf = &images](int index,
                                                                   QWidget* parent) -> QWidget* {
    const Json video = videos_[static_cast<size_t>(index)];
    auto onTap = [this, video] {
      if (callbacks_.onOpenVideo) callbacks_.onOpenVideo(video);
    };
    return new VideoCard(video, std::move(onTap), *themeOf, *imagesOf, parent);
  });
  connect(row_, &LazyRow::scrolled, this, [this](double offset) {
    if (callbacks_.onScrolled) callbacks_.onScrolled(offset, row_->maxExtent());
  });
  connect(row_, &LazyRow::nextClicked, this, [this] {
    if (callbacks_.onNext) callbacks_.onNext();
  });
  connect(row_, &LazyRow::previousClicked, this, [this] {
    if (callbacks_.onPrevious) callbacks_.onPrevious();
  });
}

void HomeModuleRow::setArrows(bool left, bool right) {
  row_->previousArrow()->setShown(left);
  row_->nextArrow()->setShown(right);
}

}  // namespace vorn
