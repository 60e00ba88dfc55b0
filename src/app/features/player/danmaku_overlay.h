#pragma once

#include <QHash>
#include <QImage>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "app/models/danmaku_document.h"
#include "app/models/danmaku_settings.h"
#include "app/utils/double_notifier.h"
#include "app/features/player/danmaku_frame_driver.h"
#include "app/features/player/danmaku_sprite.h"

namespace vorn {

// What the player hands the overlay; a new set arrives whenever the player rebuilds.
struct DanmakuOverlayParameters {
  DanmakuDocumentPtr document = DanmakuDocument::empty();
  DoubleNotifier* position = nullptr;
  DanmakuSettings settings;
  bool isFullscreen = false;
  double rate = 1.0;
  // The window's text family, weight and scale; the danmaku size comes from the settings.
  DanmakuTypeface typeface;
};

// The overlay's clocks and measures; tests give their own.
struct DanmakuOverlayDependencies {
  // Wall-clock milliseconds (a monotonic clock by default).
  std::function<qint64()> nowMs;
  // A whole number in 0..count-1.
  std::function<int(int count)> random;
  // Passes and frames (timers by default).
  std::unique_ptr<DanmakuFrameDriver> frames;
};

// The layer over the picture that shows the danmaku of the current document: each comment is
// launched when playback reaches its time and put on a track; scrolling ones cross from the
// right edge to the left, top and bottom ones stand still for 4 s at the normal rate. Only the
// moving items are repainted each frame. Pointer input passes through. Comments are measured,
// spaced and drawn in one font (DanmakuSprite), so no two of one kind meet on screen.
class DanmakuOverlay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxActive = 160;
  static constexpr int kMaxPending = 320;
  static constexpr int kMaxLaunchesPerPass = 24;
  static constexpr int kMaxRestored = 1000;
  // Comments drawn into images per pass for a restore (the rest wait for later passes).
  static constexpr int kMaxSpritesPerPass = 16;
  // The drawn comments together; past it new ones are drawn at a device pixel ratio of 1.
  static constexpr qint64 kSpriteBudgetBytes = 24LL * 1024 * 1024;
  // Measured text widths kept; the measurements are dropped when there are more.
  static constexpr int kMaxMeasuredTexts = 4096;
  static constexpr int kPassMs = 40;
  static constexpr double kScrollPixelsPerSecond = 120;
  static constexpr double kScrollTail = 24;
  static constexpr double kBusyMargin = 32;
  static constexpr double kFixedSeconds = 4;
  static constexpr int kMaxTracks = 64;
  // Rows that share less than this many pixels do not count as overlapping (rounding).
  static constexpr double kRowTolerance = 0.5;

  enum class Shown { scrolling, top, bottom };

  struct Active {
    const DanmakuItem* item = nullptr;
    int track = 0;
    Shown shown = Shown::scrolling;
    double width = 0;  // text width, as drawn
    double lifetimeSeconds = 0;
    // The animation: progress from `startProgress` at `startedAtMs`, reaching 1 after the rest
    // of `durationMs`; while stopped it holds `heldProgress`.
    double startProgress = 0;
    qint64 startedAtMs = 0;
    qint64 durationMs = 1;
    bool stopped = false;
    double heldProgress = 0;
    QImage sprite;  // null until drawn
    QRect drawnRect;
  };
  struct Pending {
    const DanmakuItem* item = nullptr;
    qint64 queuedAtMs = 0;
  };

  explicit DanmakuOverlay(DanmakuOverlayParameters parameters,
                          DanmakuOverlayDependencies dependencies = {},
                          QWidget* parent = nullptr);
  ~DanmakuOverlay() override;

  // The update with new parameters.
  void setParameters(DanmakuOverlayParameters parameters);
  const DanmakuOverlayParameters& parameters() const { return parameters_; }

  // Places (in the overlay's coordinates) that comments keep clear of, such as buttons laid over
  // the picture: comments on them go, and no row that meets one takes a new comment.
  void setKeepClear(std::vector<QRect> areas);
  const std::vector<QRect>& keepClear() const { return keepClear_; }
  // The font comments are drawn in now.
  const QFont& drawnFont() const { return drawnFont_; }
  // The settings with the size their text is drawn at in that typeface, which rows and line
  // counts are worked out from.
  static DanmakuSettings rowSettingsFor(const DanmakuSettings& settings,
                                        const DanmakuTypeface& typeface);

  // One 40 ms pass (the frame driver calls it).
  void pass();
  // One display frame: advances the moving items and repaints where they were and are.
  void frame();

  // Draws the active items over `painter` (the bench and paintEvent use it).
  void paintItems(QPainter& painter, const QRect& area);

  // What tests and the bench look at.
  const std::vector<Active>& active() const { return active_; }
  const std::vector<Pending>& pending() const { return pending_; }
  double progressOf(const Active& entry) const;
  QRectF rectOf(const Active& entry) const;
  bool clockRunning() const { return clockRunning_; }
  int trackCount() const;
  double lineHeight() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void onPositionChanged();
  void runPass(bool timed);
  bool syncPlaybackClock();
  void resetPlaybackClock();
  void launchDue(double position, std::optional<double> previousPosition);
  bool launch(const DanmakuItem& item, double initialProgress = 0, bool drawLater = false);
  void drawWaitingSprites();
  // A track whose comments are all 32 pixels or more left of a new one starting at `left`.
  std::optional<int> findTrack(double left);
  std::optional<int> findFixedTrack(Shown shown, double width);
  // The band of the picture a fixed item of that kind takes on that track.
  QRectF fixedRowOf(Shown shown, int track) const;
  bool rowKeptClear(double top, double bottom) const;
  bool meetsKeepClear(const QRectF& rect) const;
  void removeKeptClear();
  // The settings with the size the text is drawn at, for spacing rows.
  void updateDrawnFont();
  double textWidth(const DanmakuItem& item);
  Shown displayPosition(const DanmakuItem& item) const;
  bool shouldDisplay(const DanmakuItem& item) const;
  void removeActiveAt(std::size_t index);
  void removeExpired(double position);
  void trimTracks();
  void clearActive();
  void restoreAt(double position);
  void layoutPass();
  void stopAnimations();
  void continueAnimations();
  void updateFrameDriver();
  bool isHeld(const DanmakuItem& item) const;
  QImage spriteFor(const Active& entry) const;
  qint64 spriteBytes() const;
  QColor colorFor(const DanmakuItem& item) const;
  double position() const;
  double scrollSpeed() const;
  bool enabled() const { return parameters_.settings.enabled; }
  void rebuild() { update(); }

  DanmakuOverlayParameters parameters_;
  DanmakuOverlayDependencies dependencies_;
  QMetaObject::Connection positionConnection_;
  // The notifier of the parameters, forgotten if it goes first.
  QPointer<DoubleNotifier> position_;

  std::vector<Active> active_;
  std::vector<Pending> pending_;
  std::unordered_set<const DanmakuItem*> restored_;
  std::array<qint64, kMaxTracks> trackLastLaunch_{};
  qint64 launchSerial_ = 0;
  double scrollCooldownMs_ = 0;
  std::optional<double> lastPosition_;
  qint64 lastAdvanceMs_ = 0;
  bool clockRunning_ = true;
  bool animationsPaused_ = false;
  double width_ = 0;
  double height_ = 0;
  bool needsRestore_ = true;
  QHash<QString, double> textWidthCache_;  // for drawnFont_
  QFont drawnFont_;
  DanmakuSettings rowSettings_;
  std::vector<QRect> keepClear_;
  bool framesRunning_ = false;
};

}  // namespace vorn
