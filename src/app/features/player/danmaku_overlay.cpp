#include "app/features/player/danmaku_overlay.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/features/player/danmaku_sprite.h"

namespace vorn {
namespace {

qint64 steadyNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

DanmakuOverlayDependencies completed(DanmakuOverlayDependencies dependencies) {
  if (!dependencies.nowMs) dependencies.nowMs = &steadyNowMs;
  if (!dependencies.random) {
    auto generator = std::make_shared<QRandomGenerator>(QRandomGenerator::system()->generate());
    dependencies.random = [generator](int count) { return int(generator->bounded(count)); };
  }
  if (!dependencies.frames) dependencies.frames = std::make_unique<TimerFrameDriver>();
  return dependencies;
}

bool sameLook(const DanmakuSettings& a, const DanmakuSettings& b) {
  return a.fullscreenLines == b.fullscreenLines && a.windowLines == b.windowLines &&
         a.fontSize == b.fontSize && a.speed == b.speed && a.displayMode == b.displayMode &&
         a.colorMode == b.colorMode && a.fixedColor == b.fixedColor &&
         a.strokeMode == b.strokeMode && a.opacity == b.opacity;
}

}  // namespace

DanmakuOverlay::DanmakuOverlay(DanmakuOverlayParameters parameters,
                               DanmakuOverlayDependencies dependencies, QWidget* parent)
    : QWidget(parent),
      parameters_(std::move(parameters)),
      dependencies_(completed(std::move(dependencies))) {
  setObjectName(QStringLiteral("danmakuOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  trackLastLaunch_.fill(-1);
  updateDrawnFont();
  active_.reserve(kMaxActive);
  pending_.reserve(kMaxPending);
  dependencies_.frames->connect([this] { runPass(true); }, [this] { frame(); });
  position_ = parameters_.position;
  if (position_) {
    positionConnection_ = connect(position_, &DoubleNotifier::changed, this,
                                  &DanmakuOverlay::onPositionChanged);
  }
  lastPosition_ = position();
  lastAdvanceMs_ = dependencies_.nowMs();
}

DanmakuOverlay::~DanmakuOverlay() {
  disconnect(positionConnection_);
  dependencies_.frames->setPassesRunning(false);
  dependencies_.frames->setFramesRunning(false);
}

double DanmakuOverlay::position() const { return position_ ? position_->value() : 0.0; }

double DanmakuOverlay::scrollSpeed() const {
  // Saved settings are within 0.5..2 already; a value from elsewhere must not stop time.
  return std::clamp(parameters_.settings.speed, 0.5, 2.0);
}

int DanmakuOverlay::trackCount() const {
  return std::min(kMaxTracks, rowSettings_.trackCount(parameters_.isFullscreen, height_));
}

double DanmakuOverlay::lineHeight() const {
  return rowSettings_.trackHeight(parameters_.isFullscreen, height_);
}

// Rows are as high as the settings give for the size the text is drawn at (the danmaku size
// times the window's text scale), so a larger text scale gives taller, fewer rows.
void DanmakuOverlay::updateDrawnFont() {
  drawnFont_ = DanmakuSprite::fontFor(parameters_.typeface, parameters_.settings.fontSize);
  rowSettings_ = rowSettingsFor(parameters_.settings, parameters_.typeface);
}

DanmakuSettings DanmakuOverlay::rowSettingsFor(const DanmakuSettings& settings,
                                               const DanmakuTypeface& typeface) {
  DanmakuSettings rows = settings;
  rows.fontSize = DanmakuSprite::fontFor(typeface, settings.fontSize).pixelSize();
  return rows;
}

// ---- parameters and layout ----

void DanmakuOverlay::setParameters(DanmakuOverlayParameters next) {
  // The player hands a set over on each of its rebuilds (several a second while a skip button
  // shows); one that changes nothing leaves the picture alone.
  if (next.position == parameters_.position && next.document == parameters_.document &&
      next.isFullscreen == parameters_.isFullscreen && next.rate == parameters_.rate &&
      next.settings == parameters_.settings && next.typeface == parameters_.typeface) {
    return;
  }
  const DanmakuOverlayParameters previous = std::exchange(parameters_, std::move(next));
  updateDrawnFont();
  if (previous.position != parameters_.position) {
    disconnect(positionConnection_);
    position_ = parameters_.position;
    if (position_) {
      positionConnection_ = connect(position_, &DoubleNotifier::changed, this,
                                    &DanmakuOverlay::onPositionChanged);
    }
    resetPlaybackClock();
    clearActive();
    needsRestore_ = true;
  }
  if (previous.document != parameters_.document) {
    resetPlaybackClock();
    clearActive();
    needsRestore_ = true;
    textWidthCache_.clear();
  } else if (previous.isFullscreen == parameters_.isFullscreen) {
    if (sameLook(previous.settings, parameters_.settings) &&
        previous.typeface == parameters_.typeface) {
      if (std::abs(previous.rate - parameters_.rate) > 0.001) {
        clearActive();
        launchDue(position(), std::nullopt);
      }
    } else {
      clearActive();
      needsRestore_ = true;
      textWidthCache_.clear();
      launchDue(position(), std::nullopt);
    }
  } else {
    trimTracks();
  }
  layoutPass();
}

void DanmakuOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPass();
}

void DanmakuOverlay::layoutPass() {
  const double w = width();
  const double h = height();
  const bool sizeChanged = w != width_ || h != height_;
  width_ = w;
  height_ = h;
  if (sizeChanged || needsRestore_) {
    trimTracks();
    if (w > 0 && h > 0) {
      restoreAt(position());
      launchDue(position(), std::nullopt);
    }
  }
  rebuild();
  updateFrameDriver();
}

void DanmakuOverlay::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  dependencies_.frames->setPassesRunning(true);
  updateFrameDriver();
}

void DanmakuOverlay::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  dependencies_.frames->setPassesRunning(false);
  dependencies_.frames->setFramesRunning(false);
  framesRunning_ = false;
}

// ---- clock and passes ----

void DanmakuOverlay::onPositionChanged() { runPass(false); }

void DanmakuOverlay::pass() { runPass(true); }

void DanmakuOverlay::runPass(bool timed) {
  if (!isVisible() || !enabled()) return;
  const std::optional<double> previous = lastPosition_;
  const bool jumped = syncPlaybackClock();
  if (timed && clockRunning_) {
    scrollCooldownMs_ = std::max(0.0, scrollCooldownMs_ - kPassMs * parameters_.rate);
  }
  const std::size_t count = active_.size();
  const double x = position();
  drawWaitingSprites();
  launchDue(x, previous);
  removeExpired(x);
  if (jumped || count != active_.size()) rebuild();
  updateFrameDriver();
}

bool DanmakuOverlay::syncPlaybackClock() {
  const double current = position();
  const qint64 now = dependencies_.nowMs();
  if (!lastPosition_) {
    lastPosition_ = current;
    return false;
  }
  const double step = current - *lastPosition_;
  if (step < -0.5 || step > 8) {
    clearActive();
    clockRunning_ = false;
    lastAdvanceMs_ = now;
    lastPosition_ = current;
    return true;
  }
  if (step > 0.001) {
    lastAdvanceMs_ = now;
    clockRunning_ = true;
    if (animationsPaused_) continueAnimations();
  } else if (now - lastAdvanceMs_ >= 1000) {
    if (!animationsPaused_) stopAnimations();
    clockRunning_ = false;
  }
  lastPosition_ = current;
  return false;
}

void DanmakuOverlay::resetPlaybackClock() {
  lastPosition_ = position();
  lastAdvanceMs_ = dependencies_.nowMs();
  clockRunning_ = false;
  animationsPaused_ = false;
}

void DanmakuOverlay::stopAnimations() {
  for (Active& entry : active_) {
    entry.heldProgress = progressOf(entry);
    entry.stopped = true;
  }
  animationsPaused_ = true;
}

void DanmakuOverlay::continueAnimations() {
  const qint64 now = dependencies_.nowMs();
  for (Active& entry : active_) {
    if (!entry.stopped) continue;
    entry.startProgress = entry.heldProgress;
    entry.startedAtMs = now;
    entry.stopped = false;
  }
  animationsPaused_ = false;
}

double DanmakuOverlay::progressOf(const Active& entry) const {
  if (entry.stopped) return entry.heldProgress;
  const double elapsed = double(dependencies_.nowMs() - entry.startedAtMs);
  return std::min(1.0, entry.startProgress + elapsed / double(entry.durationMs));
}

// ---- launching ----

bool DanmakuOverlay::isHeld(const DanmakuItem& item) const {
  for (const Active& entry : active_) {
    if (entry.item == &item) return true;
  }
  for (const Pending& entry : pending_) {
    if (entry.item == &item) return true;
  }
  return false;
}

void DanmakuOverlay::launchDue(double x, std::optional<double> previousPosition) {
  if (!clockRunning_ || width_ <= 0 || height_ <= 0) return;
  const std::optional<double> p = previousPosition ? previousPosition : lastPosition_;
  double start = p ? std::min(x, *p) - 0.05 : x - 1;
  std::erase_if(pending_, [x](const Pending& entry) { return x - entry.item->timeSeconds() > 2; });
  start = std::max(start, x - 2);
  const qint64 now = dependencies_.nowMs();
  for (const DanmakuItem& item : parameters_.document->inRange(start, x + 0.05)) {
    if (pending_.size() >= std::size_t(kMaxPending)) break;
    if (!shouldDisplay(item) || restored_.contains(&item) || isHeld(item)) continue;
    pending_.push_back({&item, now});
  }
  int launched = 0;
  for (std::size_t index = 0; index < pending_.size();) {
    const Pending entry = pending_[index];
    const bool scrolling = displayPosition(*entry.item) == Shown::scrolling;
    const bool tried = entry.queuedAtMs <= now && launched < kMaxLaunchesPerPass &&
                       (!scrolling || scrollCooldownMs_ <= 0);
    if (tried && launch(*entry.item)) {
      pending_.erase(pending_.begin() + std::ptrdiff_t(index));
      ++launched;
      if (scrolling) scrollCooldownMs_ = kPassMs;
      continue;
    }
    ++index;
  }
}

bool DanmakuOverlay::launch(const DanmakuItem& item, double initialProgress, bool drawLater) {
  if (active_.size() >= std::size_t(kMaxActive)) return false;
  const Shown shown = displayPosition(item);
  const double r = std::max(parameters_.rate, 0.1);
  Active entry;
  entry.item = &item;
  entry.shown = shown;
  entry.width = textWidth(item);
  if (shown == Shown::scrolling) {
    const double left = width_ - (width_ + entry.width + kScrollTail) * initialProgress;
    const std::optional<int> track = findTrack(left);
    if (!track) return false;
    trackLastLaunch_[std::size_t(*track)] = launchSerial_;
    entry.track = *track;
    entry.lifetimeSeconds =
        (width_ + entry.width + kScrollTail) /
        (kScrollPixelsPerSecond * scrollSpeed() * r);
  } else {
    const std::optional<int> track = findFixedTrack(shown, entry.width);
    if (!track) return false;
    entry.track = *track;
    entry.lifetimeSeconds = kFixedSeconds / r;
  }
  ++launchSerial_;
  entry.durationMs = std::max<qint64>(1, std::llround(entry.lifetimeSeconds * 1000));
  entry.startProgress = initialProgress;
  entry.startedAtMs = dependencies_.nowMs();
  if (!drawLater) entry.sprite = spriteFor(entry);
  entry.drawnRect = rectOf(entry).toAlignedRect();
  update(entry.drawnRect);
  active_.push_back(std::move(entry));
  return true;
}

// Every comment moves at the same speed, so one that starts 32 pixels or more behind the right
// ends of the others on its track stays behind them. A new comment starts at the right edge; a
// restored one where it would be by now, so it is checked against where it starts.
std::optional<int> DanmakuOverlay::findTrack(double left) {
  const int count = trackCount();
  const double line = lineHeight();
  const double boxHeight = DanmakuSprite::boxOf(0, drawnFont_).height();
  std::array<bool, kMaxTracks> busy{};
  for (int track = 0; track < count; ++track) {
    const double top = std::round(track * line) - DanmakuSprite::kMargin;
    busy[std::size_t(track)] = rowKeptClear(top, top + boxHeight);
  }
  for (const Active& entry : active_) {
    if (entry.shown != Shown::scrolling || entry.track >= count) continue;
    const double right =
        width_ - (width_ + entry.width + kScrollTail) * progressOf(entry) + entry.width;
    if (right > left - kBusyMargin) busy[std::size_t(entry.track)] = true;
  }
  qint64 oldest = std::numeric_limits<qint64>::max();
  for (int track = 0; track < count; ++track) {
    if (!busy[std::size_t(track)]) oldest = std::min(oldest, trackLastLaunch_[std::size_t(track)]);
  }
  if (oldest == std::numeric_limits<qint64>::max()) return std::nullopt;
  std::array<int, kMaxTracks> candidates{};
  int candidateCount = 0;
  for (int track = 0; track < count; ++track) {
    if (!busy[std::size_t(track)] && trackLastLaunch_[std::size_t(track)] == oldest) {
      candidates[std::size_t(candidateCount++)] = track;
    }
  }
  return candidates[std::size_t(dependencies_.random(candidateCount))];
}

// Top rows count down from the top edge and bottom rows up from the bottom edge, so once
// either kind reaches the middle they meet: a row is taken by any fixed item of either kind
// whose band it overlaps and which is still shown. A fixed item is shown for its lifetime in
// playback time (longer than its animation at a rate below 1, and through a stall), so its row
// is held for as long.
std::optional<int> DanmakuOverlay::findFixedTrack(Shown shown, double width) {
  const int count = trackCount();
  const double x = position();
  const QSizeF box = DanmakuSprite::boxOf(width, drawnFont_);
  for (int track = 0; track < count; ++track) {
    const QRectF row = fixedRowOf(shown, track);
    const bool taken = std::any_of(active_.begin(), active_.end(), [&](const Active& entry) {
      if (entry.shown == Shown::scrolling) return false;
      if (x - entry.item->timeSeconds() > entry.lifetimeSeconds) return false;
      const QRectF other = fixedRowOf(entry.shown, entry.track);
      return std::min(row.bottom(), other.bottom()) - std::max(row.top(), other.top()) >
             kRowTolerance;
    });
    const QRectF drawn(std::round((width_ - width) / 2) - DanmakuSprite::kMargin,
                       std::round(row.top()) - DanmakuSprite::kMargin, box.width(), box.height());
    if (!taken && !meetsKeepClear(drawn)) return track;
  }
  return std::nullopt;
}

bool DanmakuOverlay::rowKeptClear(double top, double bottom) const {
  return std::any_of(keepClear_.begin(), keepClear_.end(), [&](const QRect& area) {
    return area.y() < bottom && area.y() + area.height() > top;
  });
}

bool DanmakuOverlay::meetsKeepClear(const QRectF& rect) const {
  return std::any_of(keepClear_.begin(), keepClear_.end(),
                     [&](const QRect& area) { return QRectF(area).intersects(rect); });
}

void DanmakuOverlay::setKeepClear(std::vector<QRect> areas) {
  std::erase_if(areas, [](const QRect& area) { return area.isEmpty(); });
  if (areas == keepClear_) return;
  keepClear_ = std::move(areas);
  removeKeptClear();
  updateFrameDriver();
}

void DanmakuOverlay::removeKeptClear() {
  if (keepClear_.empty()) return;
  for (std::size_t index = active_.size(); index-- > 0;) {
    if (meetsKeepClear(rectOf(active_[index]))) removeActiveAt(index);
  }
}

QRectF DanmakuOverlay::fixedRowOf(Shown shown, int track) const {
  const double line = lineHeight();
  const double top = shown == Shown::bottom ? height_ - (track + 1) * line : track * line;
  return QRectF(0, top, width_, line);
}

double DanmakuOverlay::textWidth(const DanmakuItem& item) {
  const auto found = textWidthCache_.constFind(item.text());
  if (found != textWidthCache_.constEnd()) return *found;
  const double measured = DanmakuSprite::textWidth(item.text(), drawnFont_);
  if (textWidthCache_.size() >= kMaxMeasuredTexts) textWidthCache_.clear();
  textWidthCache_.insert(item.text(), measured);
  return measured;
}

DanmakuOverlay::Shown DanmakuOverlay::displayPosition(const DanmakuItem& item) const {
  switch (parameters_.settings.displayMode) {
    case DanmakuDisplayMode::scroll:
      return Shown::scrolling;
    case DanmakuDisplayMode::top:
      return Shown::top;
    case DanmakuDisplayMode::bottom:
      return Shown::bottom;
    case DanmakuDisplayMode::all:
      break;
  }
  if (item.position() == u"top") return Shown::top;
  if (item.position() == u"bottom") return Shown::bottom;
  return Shown::scrolling;
}

bool DanmakuOverlay::shouldDisplay(const DanmakuItem& item) const {
  const bool scrolling = item.position() == u"right";
  switch (parameters_.settings.displayMode) {
    case DanmakuDisplayMode::all:
      return true;
    case DanmakuDisplayMode::scroll:
      return scrolling;
    case DanmakuDisplayMode::top:
      return scrolling || item.position() == u"top";
    case DanmakuDisplayMode::bottom:
      return scrolling || item.position() == u"bottom";
  }
  return true;
}

// ---- removal and restore ----

void DanmakuOverlay::removeActiveAt(std::size_t index) {
  update(active_[index].drawnRect);
  active_.erase(active_.begin() + std::ptrdiff_t(index));
}

void DanmakuOverlay::removeExpired(double x) {
  for (std::size_t index = active_.size(); index-- > 0;) {
    const Active& entry = active_[index];
    const bool expired = entry.shown == Shown::scrolling
                             ? progressOf(entry) >= 1
                             : x - entry.item->timeSeconds() > entry.lifetimeSeconds;
    if (expired) removeActiveAt(index);
  }
}

void DanmakuOverlay::trimTracks() {
  const int count = trackCount();
  for (std::size_t index = active_.size(); index-- > 0;) {
    if (active_[index].track >= count) removeActiveAt(index);
  }
}

void DanmakuOverlay::clearActive() {
  active_.clear();
  pending_.clear();
  restored_.clear();
  trackLastLaunch_.fill(-1);
  scrollCooldownMs_ = 0;
  animationsPaused_ = false;
  update();
}

void DanmakuOverlay::restoreAt(double x) {
  if (!needsRestore_) return;
  if (width_ <= 0 || height_ <= 0) return;
  needsRestore_ = false;
  if (!enabled() || x <= 0) return;
  const double r = std::max(parameters_.rate, 0.1);
  const double pixelsPerSecond = kScrollPixelsPerSecond * scrollSpeed() * r;
  const double lookBack = std::max(
      (width_ + drawnFont_.pixelSize() * DanmakuItem::kMaxTextCodePoints + kScrollTail) /
          pixelsPerSecond,
      kFixedSeconds / r);
  for (const DanmakuItem& item :
       parameters_.document->inRange(std::max(0.0, x - lookBack), x, kMaxRestored)) {
    const double age = x - item.timeSeconds();
    if (!shouldDisplay(item) || age <= 0) continue;
    const double span = displayPosition(item) == Shown::scrolling
                            ? (width_ + textWidth(item) + kScrollTail) / pixelsPerSecond
                            : kFixedSeconds / r;
    restored_.insert(&item);
    // Drawn over the next passes: a restore may bring back a full screen of comments.
    if (age < span) launch(item, std::clamp(age / span, 0.0, 0.999), true);
  }
  drawWaitingSprites();
}

void DanmakuOverlay::drawWaitingSprites() {
  int drawn = 0;
  for (Active& entry : active_) {
    if (drawn >= kMaxSpritesPerPass) break;
    if (!entry.sprite.isNull()) continue;
    entry.sprite = spriteFor(entry);
    entry.drawnRect = rectOf(entry).toAlignedRect();
    update(entry.drawnRect);
    ++drawn;
  }
}

// ---- frames and painting ----

void DanmakuOverlay::updateFrameDriver() {
  const bool moving =
      isVisible() && !animationsPaused_ &&
      std::any_of(active_.begin(), active_.end(),
                  [](const Active& entry) { return entry.shown == Shown::scrolling; });
  if (moving == framesRunning_) return;
  framesRunning_ = moving;
  dependencies_.frames->setFramesRunning(moving);
}

void DanmakuOverlay::frame() {
  for (std::size_t index = active_.size(); index-- > 0;) {
    Active& entry = active_[index];
    if (entry.shown != Shown::scrolling || entry.stopped) continue;
    if (progressOf(entry) >= 1) {
      removeActiveAt(index);
      continue;
    }
    const QRect now = rectOf(entry).toAlignedRect();
    if (now == entry.drawnRect) continue;
    update(now.united(entry.drawnRect));
    entry.drawnRect = now;
  }
  updateFrameDriver();
}

QRectF DanmakuOverlay::rectOf(const Active& entry) const {
  const QSizeF size = DanmakuSprite::boxOf(entry.width, drawnFont_);
  const double margin = DanmakuSprite::kMargin;
  const double line = lineHeight();
  double left = 0;
  double top = 0;
  switch (entry.shown) {
    case Shown::scrolling:
      left = width_ - (width_ + entry.width + kScrollTail) * progressOf(entry);
      top = entry.track * line;
      break;
    case Shown::top:
      left = (width_ - entry.width) / 2;
      top = entry.track * line;
      break;
    case Shown::bottom:
      left = (width_ - entry.width) / 2;
      top = height_ - (entry.track + 1) * line;
      break;
  }
  return QRectF(std::round(left) - margin, std::round(top) - margin, size.width(), size.height());
}

void DanmakuOverlay::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRect(rect());
  paintItems(painter, event->rect());
}

void DanmakuOverlay::paintItems(QPainter& painter, const QRect& area) {
  for (Active& entry : active_) {
    const QRect target = rectOf(entry).toAlignedRect();
    if (!target.intersects(area)) continue;
    painter.drawImage(target.topLeft(), entry.sprite);
  }
}

QColor DanmakuOverlay::colorFor(const DanmakuItem& item) const {
  static constexpr QRgb kRandomColours[] = {0xFFEB3B, 0x00BCD4, 0xE91E63, 0x8BC34A, 0xFF9800};
  const DanmakuSettings& settings = parameters_.settings;
  QRgb rgb = QRgb(item.color() & 0xFFFFFF);
  if (settings.colorMode == u"fixed") {
    rgb = settings.fixedColor & 0xFFFFFF;
  } else if (settings.colorMode == u"random") {
    rgb = kRandomColours[qHash(item.text(), 0) % std::size(kRandomColours)];
  }
  QColor colour = QColor::fromRgb(rgb);
  colour.setAlpha(qRound(255 * std::clamp(settings.opacity, 0.0, 1.0)));
  return colour;
}

QImage DanmakuOverlay::spriteFor(const Active& entry) const {
  const double ratio = spriteBytes() < kSpriteBudgetBytes ? devicePixelRatioF() : 1.0;
  return DanmakuSprite::render(entry.item->text(), drawnFont_, entry.width, colorFor(*entry.item),
                               DanmakuSprite::outlineOf(parameters_.settings.strokeMode), ratio);
}

qint64 DanmakuOverlay::spriteBytes() const {
  qint64 bytes = 0;
  for (const Active& entry : active_) bytes += entry.sprite.sizeInBytes();
  return bytes;
}

}  // namespace vorn
