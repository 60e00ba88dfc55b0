#include "app/features/library/history_entry_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/features/library/library_page_parts.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/browse_colors.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/utils/image_url.h"
#include "app/ui/browse_glyphs.h"
#include "app/ui/icon_button.h"
#include "app/ui/network_image_loader.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/cover_pixmap.h"
#include "app/ui/clamped_label.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

namespace bm = metrics::browse;

namespace {

// The 80 × 100 frame: the poster, else a film icon.
class HistoryPosterBox : public QWidget {
 public:
  HistoryPosterBox(const ThemeController& theme, const QImage* image, QWidget* parent)
      : QWidget(parent), theme_(theme), image_(image) {
    setObjectName(QStringLiteral("historyEntryPoster"));
    setFixedSize(bm::kHistoryPosterWidth, bm::kHistoryPosterHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& data = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), bm::kHistoryPosterRadius, bm::kHistoryPosterRadius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), data.colors.surfaceVariant);
    if (!image_->isNull()) {
      paintCoverImage(painter, cover_, *image_, QRectF(rect()));
      return;
    }
    const double icon = bm::kHistoryPosterIcon;
    AppIcons::paint(painter, AppIcon::film,
                    QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                    data.colors.textHint);
  }

 private:
  const ThemeController& theme_;
  const QImage* image_;
  CoverPixmap cover_;
};

}  // namespace

HistoryProgressBar::HistoryProgressBar(double fraction, const ThemeController& theme,
                                       QWidget* parent)
    : QWidget(parent), fraction_(fraction), theme_(theme) {
  setObjectName(QStringLiteral("historyEntryProgressBar"));
  setFixedHeight(bm::kHistoryBarHeight);
  setMinimumWidth(bm::kHistoryBarMinWidth);
  setMaximumWidth(bm::kHistoryBarMaxWidth);
}

void HistoryProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const double radius = height() / 2.0;
  painter.setBrush(theme_.theme().colors.surfaceVariant);
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
  painter.setBrush(QColor::fromRgba(browse_colors::kAccent));
  painter.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), radius, radius);
}

HistoryEntryCard::HistoryEntryCard(Json entry, const QDateTime& now, const ThemeController& theme,
                                   NetworkImageCache& images, QWidget* parent)
    : QWidget(parent),
      entry_(std::move(entry)),
      videoId_(history_screen::videoIdOf(entry_)),
      view_(history_screen::readEntry(entry_)),
      theme_(theme),
      images_(images) {
  setObjectName(QStringLiteral("historyEntry"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(bm::kHistoryCardPaddingX, bm::kHistoryCardPaddingY,
                          bm::kHistoryCardPaddingX, bm::kHistoryCardPaddingY);
  row->setSpacing(bm::kHistoryCardGap);
  row->addWidget(buildPoster());
  row->addWidget(buildTexts(now), 1);

  delete_ = new IconButton(AppIcon::trash, QStringLiteral("删除此记录"), theme,
                           bm::kHistoryDeleteButton, bm::kHistoryDeleteIcon, this);
  delete_->setObjectName(QStringLiteral("historyEntryDelete"));
  delete_->setEnabled(!videoId_.isEmpty());
  // Disabled, it still keeps its clicks from opening the entry.
  delete_->setAttribute(Qt::WA_NoMousePropagation);
  connect(delete_, &QAbstractButton::clicked, this, &HistoryEntryCard::deleteRequested);
  row->addWidget(delete_);
  deleting_ = new ProgressSpinner(theme, bm::kHistoryDeletingRing, this);
  deleting_->setObjectName(QStringLiteral("historyEntryDeleting"));
  deleting_->setFixedSize(bm::kHistoryDeleteButton, bm::kHistoryDeleteButton);
  deleting_->hide();
  row->addWidget(deleting_);
  row->addWidget(new BrowseGlyphMark(BrowseGlyph::chevronRight, theme_, &DesktopThemeColors::textHint,
                                     bm::kHistoryChevron, this));
}

QWidget* HistoryEntryCard::buildPoster() {
  posterBox_ = new HistoryPosterBox(theme_, &poster_, this);
  const QString url = view_.poster.isEmpty() ? QString() : normalizeImageUrl(view_.poster);
  if (!url.isEmpty()) {
    const QSize box(bm::kHistoryPosterWidth, bm::kHistoryPosterHeight);
    loadNetworkImage(images_, url, imagePixelsFor(*posterBox_, box), lifetime_.token(),
                     [this](QImage image) {
      poster_ = std::move(image);
      posterBox_->update();
    });
  }
  return posterBox_;
}

QWidget* HistoryEntryCard::chip(const QString& text, const QString& objectName,
                                ThemeColorPick fill, ThemeColorPick color) {
  auto* label = new ClampedLabel(text, 1, this);
  label->setObjectName(objectName);
  setThemedFont(label, theme_, bm::kHistoryChipTextSize, 600);
  label->setContentsMargins(bm::kHistoryChipPaddingX, bm::kHistoryChipPaddingY,
                            bm::kHistoryChipPaddingX, bm::kHistoryChipPaddingY);
  setThemedStyleSheet(label, theme_, [fill, color](const AppThemeData& now) {
    return QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
        .arg(fill(now).name(QColor::HexArgb), color(now).name(QColor::HexArgb))
        .arg(bm::kHistoryChipRadius);
  });
  return label;
}

QWidget* HistoryEntryCard::buildTexts(const QDateTime& now) {
  auto* texts = new QWidget(this);
  texts->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(bm::kHistoryTextGap);

  auto* title = new LibraryElidedLabel(texts);
  title->setObjectName(QStringLiteral("historyEntryTitle"));
  setThemedFont(title, theme_, bm::kHistoryTitleSize, 700);
  setThemedLabelColor(title, theme_, &DesktopThemeColors::textPrimary);
  title->setText(view_.title);
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(title);

  if (!view_.episode.isEmpty()) {
    column->addWidget(
        chip(view_.episode, QStringLiteral("historyEntryEpisode"),
             [](const AppThemeData&) {
               return browse_colors::rgba(browse_colors::kAccent, browse_colors::kAccentChipOpacity);
             },
             [](const AppThemeData&) { return QColor::fromRgba(browse_colors::kAccent); }),
        0, Qt::AlignLeft);
  }

  const QString progress = history_screen::progressText(view_.positionMs, view_.durationMs);
  if (!progress.isEmpty()) {
    auto* line = new QHBoxLayout;
    line->setSpacing(bm::kHistoryIconGap);
    line->addWidget(
        libraryIconLabel(AppIcon::play, theme_, &DesktopThemeColors::textSecondary, bm::kHistoryPlayIcon, texts));
    auto* text = new QLabel(progress, texts);
    text->setObjectName(QStringLiteral("historyEntryProgress"));
    setThemedFont(text, theme_, bm::kHistoryTextSize, 500);
    setThemedLabelColor(text, theme_, &DesktopThemeColors::textSecondary);
    line->addWidget(text);
    line->addStretch(1);
    column->addLayout(line);
  }
  if (const auto fraction = history_screen::progressFraction(view_.positionMs, view_.durationMs)) {
    column->addWidget(new HistoryProgressBar(*fraction, theme_, texts));
  }

  const QString watched = history_screen::watchedLabel(view_.watchedAtMs, now);
  if (!view_.source.isEmpty() || !watched.isEmpty()) {
    auto* last = new QHBoxLayout;
    last->setSpacing(bm::kHistoryLineGap);
    if (!view_.source.isEmpty()) {
      last->addWidget(chip(view_.source, QStringLiteral("historyEntrySource"),
                           [](const AppThemeData& now) { return now.colors.surfaceVariant; },
                           [](const AppThemeData& now) { return now.colors.textSecondary; }));
    }
    if (!watched.isEmpty()) {
      last->addWidget(
          libraryIconLabel(AppIcon::timer, theme_, &DesktopThemeColors::textHint, bm::kHistoryTimerIcon, texts));
      watched_ = new QLabel(watched, texts);
      watched_->setObjectName(QStringLiteral("historyEntryWatched"));
      setThemedFont(watched_, theme_, bm::kHistoryTextSize, 400);
      setThemedLabelColor(watched_, theme_, &DesktopThemeColors::textHint);
      last->addWidget(watched_);
    }
    last->addStretch(1);
    column->addLayout(last);
  }
  return texts;
}

void HistoryEntryCard::setNow(const QDateTime& now) {
  if (watched_ != nullptr) watched_->setText(history_screen::watchedLabel(view_.watchedAtMs, now));
}

void HistoryEntryCard::setDeleting(bool deleting) {
  delete_->setVisible(!deleting);
  delete_->setEnabled(!deleting && !videoId_.isEmpty());
  deleting_->setVisible(deleting);
}

void HistoryEntryCard::paintEvent(QPaintEvent*) {
  const AppThemeData& data = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(data.colors.borderColor, bm::kLibraryBorder));
  painter.setBrush(data.scheme.surface);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), bm::kHistoryCardRadius,
                          bm::kHistoryCardRadius);
}

void HistoryEntryCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit openRequested();
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace vorn
