#include "app/features/home/home_banner_band.h"

#include <QLinearGradient>
#include <QHideEvent>
#include <QPaintEvent>
#include <QShowEvent>
#include <QPainter>
#include <QRegion>
#include <QtMath>
#include <QPainterPath>
#include <QUrl>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/features/home/home_content.h"
#include "app/services/cache/network_image_cache.h"
#include "app/services/player/player_release_queue.h"
#include "app/theme/browse_colors.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/utils/image_url.h"
#include "app/ui/browse_glyphs.h"
#include "app/ui/clamped_label.h"
#include "app/ui/listenable_bool.h"
#include "app/ui/network_image_loader.h"
#include "app/features/home/page_carousel.h"
#include "platform/async/fire_and_forget.h"
#include "platform/media/media_engine.h"
#include "platform/media/media_player.h"
#include "platform/media/media_player_configuration.h"
#include "platform/media/video_controller.h"
#include "platform/media/video_image_view.h"

namespace vorn {

namespace bm = metrics::browse;

namespace {

QCoro::Task<std::unique_ptr<platform::MediaPlayer>> readyPlayer(
    std::unique_ptr<platform::MediaPlayer> player) {
  co_return player;
}

// The text over a slide: the bottom gradient, the title and the description.
class BannerCaption : public QWidget {
 public:
  BannerCaption(QString title, QString description, const ThemeController& theme, QWidget* parent)
      : QWidget(parent), title_(std::move(title)), description_(std::move(description)), theme_(theme) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("bannerCaption"));
  }

  const QString& title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient veil(0, height(), 0, 0);
    veil.setColorAt(0, QColor(0, 0, 0, 217));
    veil.setColorAt(0.4, QColor(0, 0, 0, 102));
    veil.setColorAt(0.7, QColor(0, 0, 0, 0));
    veil.setColorAt(1, QColor(0, 0, 0, 0));
    // Clear above 0.7: only the lower part is filled (it is painted over every
    // frame of the preview).
    painter.fillRect(QRectF(0, height() * 0.3, width(), height() * 0.7), veil);

    const int inset = bm::kBannerTextInset;
    const int textWidth = width() - 2 * inset;
    double bottom = height() - inset;
    if (!description_.isEmpty()) {
      bottom = paintLinesAbove(painter, description_, theme.font(bm::kBannerDescriptionSize, 400),
                               QColor(255, 255, 255, 217), textWidth, bottom);
      bottom -= bm::kBannerCaptionGap;
    }
    if (!title_.isEmpty()) {
      paintLinesAbove(painter, title_, theme.font(bm::kBannerTitleSize, 700), Qt::white, textWidth,
                      bottom);
    }
  }

 private:
  // Paints `text` in at most two lines (the last cut with an ellipsis) ending
  // at `bottom`; returns the top of the first line.
  static double paintLinesAbove(QPainter& painter, const QString& text, const QFont& font,
                                const QColor& colour, int textWidth, double bottom) {
    const QStringList lines = clampedLines(text, font, textWidth, bm::kBannerCaptionLines);
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    double top = bottom - lineHeight * lines.size();
    painter.setFont(font);
    painter.setPen(colour);
    for (qsizetype index = 0; index < lines.size(); ++index) {
      painter.drawText(QRectF(bm::kBannerTextInset, top + lineHeight * index, textWidth, lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, lines[index]);
    }
    return top;
  }

  QString title_;
  QString description_;
  const ThemeController& theme_;
};

// A slide: the preview under the caption, with rounded corners.
class BannerSlide : public QWidget {
 public:
  BannerSlide(BannerPreviewVideo* preview, BannerCaption* caption, QWidget* parent)
      : QWidget(parent), preview_(preview), caption_(caption) {
    setObjectName(QStringLiteral("bannerSlide"));
    setCursor(Qt::PointingHandCursor);
    preview_->setParent(this);
    caption_->setParent(this);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    preview_->setGeometry(rect());
    caption_->setGeometry(rect());
    caption_->raise();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), bm::kBannerRadius, bm::kBannerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
  }

 private:
  BannerPreviewVideo* preview_;
  BannerCaption* caption_;
};

}  // namespace

platform::MediaPlayerConfiguration bannerPreviewPlayerConfiguration() {
  // A preview is short, small on screen and always muted: no sound device, a
  // small read-ahead instead of the 32 MiB each way a film's player keeps,
  // and two decoder threads rather than one per core, each of which holds
  // frames of its own.
  platform::MediaPlayerConfiguration configuration;
  configuration.audioOutput = QStringLiteral("null");
  configuration.bufferBytes = bm::kBannerPreviewBufferBytes;
  configuration.decoderThreads = bm::kBannerPreviewDecoderThreads;
  return configuration;
}

BannerMedia::BannerMedia() : releases(std::make_shared<PlayerReleaseQueue>()) {}

BannerMedia BannerMedia::standard() {
  BannerMedia media;
  media.createPlayer = [] {
    return platform::createMediaPlayerOnWorker(bannerPreviewPlayerConfiguration());
  };
  media.startTimer = qtSingleShotTimers();
  return media;
}

BannerMedia::PlayerFactory BannerMedia::immediatePlayers(
    std::function<std::unique_ptr<platform::MediaPlayer>()> make) {
  return [make = std::move(make)] { return readyPlayer(make()); };
}

bool isPlayablePreviewAddress(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
         !url.host().isEmpty();
}

// ---- preview ----

BannerPreviewVideo::BannerPreviewVideo(Inputs inputs, const BannerMedia& media,
                                       const ThemeController& theme, NetworkImageCache& images,
                                       QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      media_(media),
      releases_(media.releases),
      theme_(theme),
      picture_(new LaidOutNetworkImage(
          *this, images, [this] { return QSizeF(size()); },
          [this](QImage image) {
            image_ = std::move(image);
            update();
          })) {
  setObjectName(QStringLiteral("bannerPreview"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  loadImage();
  syncPreview();
}

BannerPreviewVideo::~BannerPreviewVideo() {
  ++generation_;
  lifetime_.end();
  delayTimer_.reset();
  stallTimer_.reset();
  disposePlayer();
}

void BannerPreviewVideo::setInputs(Inputs inputs) {
  const Inputs old = std::exchange(inputs_, std::move(inputs));
  if (old.imageUrl != inputs_.imageUrl) loadImage();
  if (old.isActive != inputs_.isActive || old.previewVideoUrl != inputs_.previewVideoUrl) {
    syncPreview();
  } else if (old.shown != inputs_.shown) {
    applyShown();
  } else if (!old.startupReady && inputs_.startupReady) {
    startDelayTimer();
  }
}

// Hidden: the pause stops and the preview holds its frame. Seen again: a pause that had not
// passed starts over, a preview that was playing goes on where it stopped.
void BannerPreviewVideo::applyShown() {
  if (!inputs_.isActive) return;
  if (!inputs_.shown) {
    delayTimer_.reset();
    stallTimer_.reset();
    if (player_ && playerReady_) {
      QCoro::Task<void> pause = player_->pause();
      platform::fireAndForget(std::move(pause), QStringLiteral("banner preview pause"),
                              [](std::exception_ptr) {});
    }
    return;
  }
  if (delayElapsed_) {
    watchProgress();
    showVideoIfReady(generation_);
  } else if (inputs_.startupReady) {
    startDelayTimer();
  }
}

void BannerPreviewVideo::syncPreview() {
  const quint64 generation = ++generation_;
  delayTimer_.reset();
  stallTimer_.reset();
  disposePlayer();
  playerReady_ = false;
  delayElapsed_ = false;
  setShowVideo(false);
  if (inputs_.isActive && !previewUrl().isEmpty()) {
    platform::fireAndForget(startVideo(generation), QStringLiteral("banner preview"));
  }
  if (inputs_.isActive && inputs_.startupReady) startDelayTimer();
}

void BannerPreviewVideo::startDelayTimer() {
  if (!inputs_.isActive || !inputs_.shown || lifetime_.ended()) return;
  const quint64 generation = generation_;
  const bool preview = !previewUrl().isEmpty();
  const std::chrono::milliseconds wait(preview ? bm::kBannerPreviewPauseMs : bm::kBannerStillPauseMs);
  delayTimer_.reset();
  delayTimer_ = media_.startTimer(wait, [this, generation, preview] {
    if (generation != generation_ || lifetime_.ended()) return;
    delayElapsed_ = true;
    if (preview) {
      watchProgress();
      showVideoIfReady(generation);
    } else {
      advance();
    }
  });
}

QCoro::Task<void> BannerPreviewVideo::startVideo(quint64 generation) {
  const platform::AliveToken alive = lifetime_.token();
  const QString url = previewUrl();
  const std::shared_ptr<PlayerReleaseQueue> releases = releases_;
  std::unique_ptr<platform::MediaPlayer> created;
  if (isPlayablePreviewAddress(url) && media_.createPlayer) {
    try {
      // The players released before this one end first.
      const PlayerReleaseQueue::Pending released = releases->tail();
      co_await released;
      if (!alive || generation != generation_) co_return;
      QCoro::Task<std::unique_ptr<platform::MediaPlayer>> creating = media_.createPlayer();
      created = co_await std::move(creating);
    } catch (...) {
    }
    if (!alive || generation != generation_) {
      // The slide moved on while the player was being made.
      if (created) releases->disposePlayer(std::move(created));
      co_return;
    }
  }
  if (!created) {
    // Nothing that could be opened: the band moves on at once.
    if (generation == generation_) advance();
    co_return;
  }
  platform::MediaPlayer* player = created.get();
  player_ = std::move(created);
  controller_ = new platform::VideoController(*player, false, this);
  completion_ = connect(player, &platform::MediaPlayer::completedChanged, this,
                        [this, generation](bool completed) {
                          if (!completed || generation != generation_ || lifetime_.ended()) return;
                          stallTimer_.reset();  // an end is no stall
                          advance();
                        });
  progress_ = connect(player, &platform::MediaPlayer::positionChanged, this, [this, generation] {
    if (generation == generation_ && stallTimer_) watchProgress();
  });
  // A stream that breaks while it plays ends like one that never opened: the band moves on.
  failure_ = connect(player, &platform::MediaPlayer::errorOccurred, this, [this, generation] {
    if (generation != generation_ || lifetime_.ended()) return;
    advance();
    if (generation == generation_) disposePlayer();
  });
  bool failed = false;
  try {
    QCoro::Task<void> muting = player->setVolume(0);
    if (!co_await platform::whileAlive(alive, std::move(muting))) co_return;
    // The slide may have moved on meanwhile and handed this player to its release.
    if (generation != generation_ || player_.get() != player) co_return;
    QCoro::Task<void> opening = player->open(platform::Media{url, {}}, false);
    if (!co_await platform::whileAlive(alive, std::move(opening))) co_return;
  } catch (...) {
    failed = true;
  }
  if (!alive) co_return;
  if (!failed) {
    // A player of an older state was released by whoever took it away.
    if (generation != generation_ || player_.get() != player) co_return;
    playerReady_ = true;
    if (stallTimer_) watchProgress();
    showVideoIfReady(generation);
    co_return;
  }
  if (generation == generation_) advance();
  if (player_.get() == player) disposePlayer();
}

void BannerPreviewVideo::showVideoIfReady(quint64 generation) {
  if (lifetime_.ended() || generation != generation_ || !delayElapsed_ || !player_ ||
      !inputs_.shown) {
    return;
  }
  if (!showVideo_) setShowVideo(true);
  if (!playerReady_) return;
  QCoro::Task<void> play = player_->play();
  platform::fireAndForget(std::move(play), QStringLiteral("banner preview play"),
                          [](std::exception_ptr) {});
}

// Past its pause and seen, a preview must show progress (its open ending, its
// position moving) within the stall limit, else the band moves on: an engine
// that never answers, a stream that hangs or a release that blocks the next
// player would otherwise hold the carousel on one slide.
void BannerPreviewVideo::watchProgress() {
  if (!inputs_.isActive || !inputs_.shown || lifetime_.ended()) return;
  const quint64 generation = generation_;
  stallTimer_.reset();
  stallTimer_ = media_.startTimer(media_.previewStallLimit,
                                  [this, generation] { passOverStalledPreview(generation); });
}

void BannerPreviewVideo::passOverStalledPreview(quint64 generation) {
  if (generation != generation_ || lifetime_.ended() || !inputs_.shown) return;
  advance();
  if (generation == generation_) disposePlayer();
}

void BannerPreviewVideo::setShowVideo(bool show) {
  if (show == showVideo_) return;
  showVideo_ = show;
  if (show && controller_ != nullptr) {
    if (view_ == nullptr) {
      // Drawn into images at its size: an OpenGL surface would have the whole
      // window composed through OpenGL for a small muted picture.
      view_ = new platform::VideoImageView(this);
      view_->setObjectName(QStringLiteral("bannerVideo"));
      view_->setAttribute(Qt::WA_TransparentForMouseEvents);
      platform::VideoViewSettings settings;
      settings.fillColor = Qt::black;
      settings.filterQuality = platform::FilterQuality::Low;
      view_->setSettings(settings);
    }
    view_->setController(controller_);
    view_->setGeometry(rect());
    view_->show();
  } else if (view_ != nullptr) {
    view_->setController(nullptr);
    view_->hide();
  }
  update();
}

void BannerPreviewVideo::disposePlayer() {
  if (view_ != nullptr) {
    view_->setController(nullptr);
    view_->hide();
  }
  showVideo_ = false;
  QObject::disconnect(completion_);
  QObject::disconnect(failure_);
  QObject::disconnect(progress_);
  delete controller_;
  controller_ = nullptr;
  if (player_) releases_->disposePlayer(std::move(player_));
}

void BannerPreviewVideo::advance() {
  if (inputs_.onAdvance) inputs_.onAdvance();
}

void BannerPreviewVideo::loadImage() {
  image_ = QImage();
  picture_->setUrl(normalizeImageUrl(inputs_.imageUrl));
}

void BannerPreviewVideo::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (view_ != nullptr) view_->setGeometry(rect());
}

void BannerPreviewVideo::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  if (image_.isNull()) {
    painter.fillRect(rect(), theme.colors.surfaceVariant);
    const double icon = bm::kBannerBrokenIcon;
    paintBrowseGlyph(painter, BrowseGlyph::brokenImage,
                     QRectF(width() / 2.0 - icon / 2, height() / 2.0 - icon / 2, icon, icon),
                     theme.colors.textHint);
    return;
  }
  paintCoverImage(painter, cover_, image_, QRectF(rect()));
}

// ---- band ----

HomeBannerBand::HomeBannerBand(Inputs inputs, const BannerMedia& media,
                               const ThemeController& theme, NetworkImageCache& images,
                               QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      media_(media),
      theme_(theme),
      images_(images),
      carousel_(new PageCarousel(this)) {
  setObjectName(QStringLiteral("bannerBand"));
  carousel_->setObjectName(QStringLiteral("bannerCarousel"));
  const int n = count();
  currentIndex_ = n == 0 ? 0 : std::clamp(inputs_.currentIndex, 0, n - 1);
  previews_.assign(static_cast<size_t>(n), nullptr);
  carousel_->setPages(
      n,
      [this](int index, QWidget* parent) {
        const Json& banner = inputs_.banners[static_cast<size_t>(index)];
        // Every slide starts at rest; the current one starts once all exist.
        BannerPreviewVideo::Inputs resting = slideInputs(index);
        resting.isActive = false;
        auto* preview = new BannerPreviewVideo(std::move(resting), media_, theme_, images_);
        previews_[static_cast<size_t>(index)] = preview;
        auto* caption =
            new BannerCaption(bannerTitle(banner), bannerDescription(banner), theme_, nullptr);
        return new BannerSlide(preview, caption, parent);
      },
      currentIndex_);
  indicatorMotion_ = new QVariantAnimation(this);
  indicatorMotion_->setStartValue(0.0);
  indicatorMotion_->setEndValue(1.0);
  indicatorMotion_->setDuration(bm::kBannerIndicatorMs);
  connect(indicatorMotion_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(carousel_, &PageCarousel::pageChanged, this, [this](int index) {
    if (index == currentIndex_) return;
    previousIndex_ = currentIndex_;
    currentIndex_ = index;
    indicatorMotion_->stop();
    indicatorMotion_->start();
    advanceWhenShown_ = false;
    updateSlides();
    update();
    if (inputs_.onIndexChanged) inputs_.onIndexChanged(index);
  });
  connect(carousel_, &PageCarousel::pageTapped, this, [this](int index) {
    if (inputs_.onOpenVideo && index >= 0 && index < count()) {
      inputs_.onOpenVideo(inputs_.banners[static_cast<size_t>(index)]);
    }
  });
  if (inputs_.startupReady != nullptr) {
    connect(inputs_.startupReady, &ListenableBool::changed, this, [this] { updateSlides(); });
  }
  layoutBand();
  updateSlides();
}

BannerPreviewVideo* HomeBannerBand::preview(int index) const {
  return index >= 0 && index < count() ? previews_[static_cast<size_t>(index)] : nullptr;
}

bool HomeBannerBand::startupReady() const {
  return inputs_.startupReady == nullptr || inputs_.startupReady->value();
}

BannerPreviewVideo::Inputs HomeBannerBand::slideInputs(int index) {
  const Json& banner = inputs_.banners[static_cast<size_t>(index)];
  BannerPreviewVideo::Inputs slide;
  slide.imageUrl = bannerImage(banner);
  slide.previewVideoUrl = bannerPreview(banner);
  slide.isActive = index == currentIndex_;
  slide.startupReady = startupReady();
  slide.shown = shown_;
  slide.onAdvance = [this, index] { advanceBanner(index); };
  return slide;
}

void HomeBannerBand::updateSlides() {
  for (int index = 0; index < count(); ++index) {
    if (BannerPreviewVideo* slide = preview(index)) slide->setInputs(slideInputs(index));
  }
}

void HomeBannerBand::advanceBanner(int index) {
  if (lifetime_.ended() || index != currentIndex_ || count() < 2) return;
  if (!shown_) {
    advanceWhenShown_ = true;
    return;
  }
  carousel_->animateToNext(media_.advanceMs);
}

// Another page, the tray or the boss key hid the band (its window's own minimising is no hide).
void HomeBannerBand::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous() || !shown_) return;
  shown_ = false;
  updateSlides();
}

void HomeBannerBand::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchWindowHeight();
  if (event->spontaneous() || shown_) return;
  shown_ = true;
  updateSlides();
  if (std::exchange(advanceWhenShown_, false)) advanceBanner(currentIndex_);
}

void HomeBannerBand::watchWindowHeight() {
  if (window() == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = window();
  if (watchedWindow_ != this) watchedWindow_->installEventFilter(this);
  layoutBand();
}

int HomeBannerBand::sidePadding(double width) {
  if (width >= bm::kBannerWideWidth) return bm::kBannerWidePadding;
  if (width >= bm::kBannerMediumWidth) return bm::kBannerMediumPadding;
  return bm::kBannerNarrowPadding;
}

double HomeBannerBand::slideHeight(double width, double windowHeight) {
  const double cap = std::clamp(bm::kBannerCapShare * windowHeight, bm::kBannerCapMin, bm::kBannerCapMax);
  const double wanted = (width - 2 * sidePadding(width)) * bm::kBannerHeightShare;
  return std::clamp(wanted, bm::kBannerMinHeight, std::max(bm::kBannerMinHeight, cap));
}

QString HomeBannerBand::bannerImage(const Json& banner) {
  return home::pickStr(banner, {"image_url", "banner_url", "renren_banner_url", "slide_image_url",
                                "vod_pic", "poster_path", "backdrop_path", "cover", "pic"});
}

QString HomeBannerBand::bannerTitle(const Json& banner) {
  return home::pickStr(banner, {"name", "title", "vod_name"});
}

QString HomeBannerBand::bannerDescription(const Json& banner) {
  return home::pickStr(banner, {"blurb", "description", "desc"});
}

QString HomeBannerBand::bannerPreview(const Json& banner) {
  return home::pickStr(banner, {"tv_preview_video_url"});
}

void HomeBannerBand::layoutBand() {
  const double w = width();
  const double windowHeight = window() != nullptr ? window()->height() : 900;
  const int padding = sidePadding(w);
  const int slide = static_cast<int>(std::lround(slideHeight(w, windowHeight)));
  const bool indicators = count() >= 2;
  const int total = bm::kBannerTopPadding + slide +
                    (indicators ? bm::kBannerIndicatorGap + bm::kBannerIndicatorHeight : 0);
  if (height() != total) setFixedHeight(total);
  carousel_->setGeometry(padding, bm::kBannerTopPadding, std::max(0, width() - 2 * padding), slide);
}

void HomeBannerBand::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutBand();
}


bool HomeBannerBand::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Resize) layoutBand();
  return QWidget::eventFilter(watched, event);
}

double HomeBannerBand::indicatorEmphasis(int index) const {
  const bool moving = indicatorMotion_->state() == QAbstractAnimation::Running;
  const double progress = moving ? indicatorMotion_->currentValue().toDouble() : 1.0;
  if (index == currentIndex_) return progress;
  if (index == previousIndex_) return 1.0 - progress;
  return 0.0;
}

QColor HomeBannerBand::shadowColor(const AppThemeData& theme) {
  return browse_colors::withOpacity(theme.scheme.shadow, theme.dark
                                                            ? browse_colors::kBannerShadowOpacityDark
                                                            : browse_colors::kBannerShadowOpacityLight);
}

void HomeBannerBand::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (count() > 0) paintShadow(painter, event->rect());
  if (count() >= 2) paintIndicators(painter);
}

namespace {

// Rounded rectangles that grow and fade around `base`, each a step of `colour`.
void paintBannerShadowSteps(QPainter& painter, const QRectF& base, const QColor& colour) {
  QColor step = colour;
  step.setAlphaF(step.alphaF() / bm::kBannerShadowSteps);
  painter.setBrush(step);
  painter.setPen(Qt::NoPen);
  for (int index = 0; index < bm::kBannerShadowSteps; ++index) {
    const double spread = bm::kBannerShadowBlur * (bm::kBannerShadowSteps - index) /
                          static_cast<double>(bm::kBannerShadowSteps);
    const double radius = bm::kBannerRadius + spread;
    painter.drawRoundedRect(base.adjusted(-spread, -spread, spread, spread), radius, radius);
  }
}

// The shadow's corner pieces: the blur and the corner's radius.
int bannerShadowCorner() { return bm::kBannerShadowBlur + qCeil(bm::kBannerRadius); }

}  // namespace

const QPixmap& HomeBannerBand::shadowTile(const QColor& colour, qreal ratio) {
  if (!shadowTile_.isNull() && shadowTileColour_ == colour && shadowTileRatio_ == ratio) {
    return shadowTile_;
  }
  const int corner = bannerShadowCorner();
  const int side = 2 * corner + 1;
  QPixmap tile(QSize(side, side) * ratio);
  tile.setDevicePixelRatio(ratio);
  tile.fill(Qt::transparent);
  QPainter painter(&tile);
  painter.setRenderHint(QPainter::Antialiasing);
  const double blur = bm::kBannerShadowBlur;
  paintBannerShadowSteps(painter, QRectF(blur, blur, side - 2 * blur, side - 2 * blur), colour);
  painter.end();
  shadowTile_ = tile;
  shadowTileColour_ = colour;
  shadowTileRatio_ = ratio;
  return shadowTile_;
}

// The slide covers the shadow's middle, so only the ring outside it is drawn:
// the tile's corners as they are, its middle row and column stretched along
// the edges. Painting the rounded steps at the slide's size took ~10 ms a frame.
void HomeBannerBand::paintShadow(QPainter& painter, const QRect& dirty) {
  const QRect slide = carousel_->geometry();
  if (slide.isEmpty()) return;
  const QRect inner = slide.adjusted(qCeil(bm::kBannerRadius), qCeil(bm::kBannerRadius),
                                     -qCeil(bm::kBannerRadius), -qCeil(bm::kBannerRadius));
  QRegion ring = QRegion(dirty);
  if (!inner.isEmpty()) ring -= QRegion(inner);
  if (ring.isEmpty()) return;
  painter.save();
  painter.setClipRegion(ring);
  const QColor colour = shadowColor(theme_.theme());
  const QRectF base = QRectF(slide).translated(0, bm::kBannerShadowOffsetY);
  const double blur = bm::kBannerShadowBlur;
  const QRectF outer = base.adjusted(-blur, -blur, blur, blur);
  const int corner = bannerShadowCorner();
  if (outer.width() <= 2 * corner || outer.height() <= 2 * corner) {
    paintBannerShadowSteps(painter, base, colour);
    painter.restore();
    return;
  }
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  const QPixmap& tile = shadowTile(colour, ratio);
  const double side = 2 * corner + 1;
  const double xs[] = {outer.left(), outer.left() + corner, outer.right() - corner, outer.right()};
  const double ys[] = {outer.top(), outer.top() + corner, outer.bottom() - corner, outer.bottom()};
  const double from[] = {0, double(corner), double(corner + 1), side};
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (row == 1 && column == 1) continue;  // under the slide
      const QRectF target(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1]));
      const QRectF source(QPointF(from[column] * ratio, from[row] * ratio),
                          QPointF(from[column + 1] * ratio, from[row + 1] * ratio));
      painter.drawPixmap(target, tile, source);
    }
  }
  painter.restore();
}

void HomeBannerBand::paintIndicators(QPainter& painter) const {
  const AppThemeData& theme = theme_.theme();
  const int n = count();
  // The emphases always add up to one current indicator.
  const double total = bm::kBannerIndicatorActiveWidth + (n - 1) * bm::kBannerIndicatorWidth +
                       (n - 1) * bm::kBannerIndicatorSpacing;
  double x = (width() - total) / 2;
  const double y = carousel_->geometry().bottom() + 1 + bm::kBannerIndicatorGap;
  QColor rest = theme.colors.textHint;
  rest.setAlphaF(0.5);
  const QColor active = QColor::fromRgba(browse_colors::kAccent);
  const auto mix = [](double from, double to, double t) { return from + (to - from) * t; };
  for (int index = 0; index < n; ++index) {
    const double t = indicatorEmphasis(index);
    const double w = mix(bm::kBannerIndicatorWidth, bm::kBannerIndicatorActiveWidth, t);
    painter.setBrush(QColor::fromRgbF(mix(rest.redF(), active.redF(), t),
                                      mix(rest.greenF(), active.greenF(), t),
                                      mix(rest.blueF(), active.blueF(), t),
                                      mix(rest.alphaF(), active.alphaF(), t)));
    painter.drawRoundedRect(QRectF(x, y, w, bm::kBannerIndicatorHeight),
                            bm::kBannerIndicatorHeight / 2.0, bm::kBannerIndicatorHeight / 2.0);
    x += w + bm::kBannerIndicatorSpacing;
  }
}

}  // namespace vorn
