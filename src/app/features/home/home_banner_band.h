#pragma once

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/utils/single_shot_timer.h"
#include "app/ui/cover_pixmap.h"
#include "app/ui/laid_out_network_image.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"
#include "platform/media/media_player_configuration.h"

class QPainter;

namespace vorn::platform {
class MediaPlayer;
class VideoController;
class VideoImageView;
}  // namespace vorn::platform

class QVariantAnimation;

namespace vorn {

class ListenableBool;
class NetworkImageCache;
class PageCarousel;
class PlayerReleaseQueue;
struct AppThemeData;
class ThemeController;

// Where the banner band gets its preview players and its pauses from; tests
// give a scripted player and a stepped clock.
struct BannerMedia {
  using PlayerFactory = std::function<QCoro::Task<std::unique_ptr<platform::MediaPlayer>>()>;
  using TimerFactory = SingleShotTimerSource;

  PlayerFactory createPlayer;
  TimerFactory startTimer;
  int advanceMs = 650;
  // A preview that should be playing and has shown no progress for this long is
  // passed over like one that cannot be opened.
  std::chrono::milliseconds previewStallLimit{15000};
  // The previews' players end here, one after another; a new one is made only
  // once the releases queued before it have finished.
  std::shared_ptr<PlayerReleaseQueue> releases;

  BannerMedia();

  // Engine players made on a worker, and Qt's timers.
  static BannerMedia standard();
  // Players that `make` gives at once.
  static PlayerFactory immediatePlayers(std::function<std::unique_ptr<platform::MediaPlayer>()> make);
};

// How the engine player of a banner preview is set up.
platform::MediaPlayerConfiguration bannerPreviewPlayerConfiguration();

// Whether a preview address may reach the player: http or https only.
bool isPlayablePreviewAddress(const QString& address);

// One slide's picture: the banner image, and over it, while the slide is the
// current one, its muted preview once the pause has passed. Only a current
// slide holds a player; a slide that stops being current, or whose preview
// changes, starts over with its player released.
class BannerPreviewVideo : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    QString imageUrl;
    QString previewVideoUrl;
    bool isActive = false;
    bool startupReady = true;
    // The band can be seen (its page is the one shown, its window is not hidden): otherwise the
    // pause does not run and the preview does not play.
    bool shown = true;
    std::function<void()> onAdvance;
  };

  BannerPreviewVideo(Inputs inputs, const BannerMedia& media, const ThemeController& theme,
                     NetworkImageCache& images, QWidget* parent = nullptr);
  ~BannerPreviewVideo() override;

  void setInputs(Inputs inputs);
  const Inputs& inputs() const { return inputs_; }

  platform::MediaPlayer* player() const { return player_.get(); }
  platform::VideoImageView* videoView() const { return view_; }
  bool showsVideo() const { return showVideo_; }
  bool isPlayerReady() const { return playerReady_; }
  bool isDelayElapsed() const { return delayElapsed_; }
  bool hasImage() const { return !image_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString previewUrl() const { return inputs_.previewVideoUrl.trimmed(); }
  void syncPreview();
  void applyShown();
  void startDelayTimer();
  QCoro::Task<void> startVideo(quint64 generation);
  void showVideoIfReady(quint64 generation);
  void watchProgress();
  void passOverStalledPreview(quint64 generation);
  void setShowVideo(bool show);
  void disposePlayer();
  void advance();
  void loadImage();

  Inputs inputs_;
  const BannerMedia& media_;
  // Held here too: a slide may go after the media it was given.
  std::shared_ptr<PlayerReleaseQueue> releases_;
  const ThemeController& theme_;
  QImage image_;
  LaidOutNetworkImage* picture_;  // the picture, decoded at the slide's size
  CoverPixmap cover_;  // the picture scaled for the slide
  std::unique_ptr<QObject> delayTimer_;
  // Runs while the preview should be moving (seen, past its pause, not at its
  // end); every sign of progress starts it over.
  std::unique_ptr<QObject> stallTimer_;
  std::unique_ptr<platform::MediaPlayer> player_;
  platform::VideoController* controller_ = nullptr;
  QMetaObject::Connection completion_;
  QMetaObject::Connection failure_;
  QMetaObject::Connection progress_;
  platform::VideoImageView* view_ = nullptr;
  bool showVideo_ = false;
  bool playerReady_ = false;
  bool delayElapsed_ = false;
  quint64 generation_ = 0;
  platform::LifetimeGuard lifetime_;
};

// The home page's banner band: a carousel of the banners, one slide at a
// time, with the indicators below it.
class HomeBannerBand : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    Json banners = Json::array();
    int currentIndex = 0;
    std::function<void(const Json& banner)> onOpenVideo;
    const ListenableBool* startupReady = nullptr;
    std::function<void(int index)> onIndexChanged;
  };

  HomeBannerBand(Inputs inputs, const BannerMedia& media, const ThemeController& theme,
                 NetworkImageCache& images, QWidget* parent = nullptr);

  int currentIndex() const { return currentIndex_; }
  int count() const { return static_cast<int>(inputs_.banners.size()); }
  const Json& banners() const { return inputs_.banners; }
  PageCarousel* carousel() const { return carousel_; }
  BannerPreviewVideo* preview(int index) const;
  // Moves on from the slide `index` when it is the current one.
  void advanceBanner(int index);

  // The band's sizes for its width W and the window's height H.
  static int sidePadding(double width);
  static double slideHeight(double width, double windowHeight);

  // Title, description and preview of a banner record.
  static QString bannerImage(const Json& banner);
  static QString bannerTitle(const Json& banner);
  static QString bannerDescription(const Json& banner);
  static QString bannerPreview(const Json& banner);

  // The colour of the slides' drop shadow at its strongest, from the theme.
  static QColor shadowColor(const AppThemeData& theme);
  // How far indicator `index` is the current one, 0..1: a change of slide
  // moves it from the old indicator to the new one over 300 ms.
  double indicatorEmphasis(int index) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The slide's height follows the window's height too.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool startupReady() const;
  // The slide's height follows the window's height: watch the window this band is in.
  void watchWindowHeight();
  void paintShadow(QPainter& painter, const QRect& dirty);
  const QPixmap& shadowTile(const QColor& colour, qreal ratio);
  void paintIndicators(QPainter& painter) const;
  BannerPreviewVideo::Inputs slideInputs(int index);
  void updateSlides();
  void layoutBand();

  Inputs inputs_;
  const BannerMedia& media_;
  const ThemeController& theme_;
  NetworkImageCache& images_;
  PageCarousel* carousel_;
  std::vector<BannerPreviewVideo*> previews_;
  int currentIndex_ = 0;
  int previousIndex_ = -1;
  QVariantAnimation* indicatorMotion_ = nullptr;
  QPointer<QWidget> watchedWindow_;
  // Nobody sees the band: the carousel holds still, and a move asked for meanwhile waits.
  bool shown_ = false;
  bool advanceWhenShown_ = false;
  // The shadow of a small slide, drawn once per colour and pixel ratio; its
  // corners and stretched edges make the shadow of the real slide.
  QPixmap shadowTile_;
  QColor shadowTileColour_;
  qreal shadowTileRatio_ = 0;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
