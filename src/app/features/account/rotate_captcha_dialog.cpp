#include "app/features/account/rotate_captcha_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "app/models/captcha_track.h"
#include "app/services/api/api_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"
#include "app/utils/safe_error.h"
#include "app/ui/icon_button.h"
#include "app/ui/modal_overlay.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/window_message.h"
#include "platform/core/json.h"

namespace vorn {

namespace captcha_detail {

// The round background with the turning inner picture on top of it.
class CaptchaImagePair : public QWidget {
 public:
  CaptchaImagePair(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("captchaImages"));
    setFixedSize(metrics::kCaptchaImageSize, metrics::kCaptchaImageSize);
    // Redrawn on its own while the knob moves.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
  }

  void setImages(const QImage* master, const QImage* thumb) {
    master_ = master;
    thumb_ = thumb;
    update();
  }
  void setAngle(double degrees) {
    angle_ = degrees;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Soft shadow under the disc.
    QColor shadow = theme.scheme.shadow;
    shadow.setAlphaF(0.18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(square.translated(0, 2));
    QPainterPath disc;
    disc.addEllipse(square);
    painter.save();
    painter.setClipPath(disc);
    if (master_ != nullptr && !master_->isNull()) {
      const QSizeF scaled = QSizeF(master_->size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
      const QRectF target(square.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
      painter.drawImage(target, *master_);
    } else {
      painter.fillRect(square, theme.colors.surfaceVariant);
      painter.setPen(theme.colors.textSecondary);
      painter.setFont(theme.font(metrics::kCaptchaHintSize));
      painter.drawText(square, Qt::AlignCenter, QStringLiteral("图片加载失败，请刷新"));
    }
    painter.restore();
    if (thumb_ != nullptr && !thumb_->isNull()) {
      painter.save();
      painter.setClipRect(rect());
      painter.translate(QRectF(rect()).center());
      const double radians = angle_ * 3.14159 / 180.0;
      painter.rotate(radians * 180.0 / 3.14159);
      painter.drawImage(QPointF(-thumb_->width() / 2.0, -thumb_->height() / 2.0), *thumb_);
      painter.restore();
    }
  }

 private:
  const ThemeController& theme_;
  const QImage* master_ = nullptr;
  const QImage* thumb_ = nullptr;
  double angle_ = 0;
};

// The track with its knob; reports horizontal drags that start on the knob
// (a press that does not move sideways is none).
class CaptchaSlider : public QWidget {
 public:
  std::function<void()> dragStarted;
  std::function<void(double)> dragUpdated;
  std::function<void()> dragEnded;

  CaptchaSlider(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("captchaSlider"));
    setFixedHeight(metrics::kCaptchaSliderHeight);
    hint_ = new QLabel(QStringLiteral("→ 向右拖动"), this);
    hint_->setObjectName(QStringLiteral("captchaSliderHint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setProperty("textRole", QStringLiteral("secondary"));
    hint_->setFont(theme.theme().font(metrics::kCaptchaHintSize));
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  void setPosition(double position) {
    position_ = position;
    // The hint shows only while the knob is at the very start.
    hint_->setVisible(position_ == 0);
    update();
  }

  // The knob's rectangle, in the slider's coordinates.
  QRectF knobRect() const {
    const double border = metrics::kCaptchaSliderBorder;
    return QRectF(border + position_ * RotateCaptchaDialog::kTravel, 0, metrics::kCaptchaKnobSize,
                  metrics::kCaptchaKnobSize);
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    hint_->setGeometry(rect().adjusted(metrics::kCaptchaKnobSize, 0, 0, 0));
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !knobRect().contains(event->position())) {
      event->ignore();
      return;
    }
    pressed_ = true;
    lastX_ = event->position().x();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_) return;
    const double dx = event->position().x() - lastX_;
    if (!dragging_) {
      if (std::abs(dx) <= metrics::kCaptchaDragSlop) return;
      dragging_ = true;
      if (dragStarted) dragStarted();
    }
    lastX_ = event->position().x();
    if (dragUpdated) dragUpdated(dx);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    pressed_ = false;
    if (!dragging_) return;
    dragging_ = false;
    if (dragEnded) dragEnded();
  }

  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(theme.colors.borderColor, metrics::kCaptchaSliderBorder));
    painter.setBrush(theme.colors.surfaceVariant);
    painter.drawRoundedRect(track, metrics::kCaptchaSliderRadius, metrics::kCaptchaSliderRadius);
    const QRectF knob = knobRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(AppTheme::kAccent));
    painter.drawRoundedRect(knob, metrics::kCaptchaSliderRadius, metrics::kCaptchaSliderRadius);
    const double inset = (metrics::kCaptchaKnobSize - metrics::kCaptchaIcon) / 2.0;
    AppIcons::paint(painter, AppIcon::dragArrows, knob.adjusted(inset, inset, -inset, -inset),
                    Qt::white);
  }

 private:
  const ThemeController& theme_;
  QLabel* hint_ = nullptr;
  double position_ = 0;
  bool pressed_ = false;
  bool dragging_ = false;
  double lastX_ = 0;
};

}  // namespace captcha_detail

using captcha_detail::CaptchaImagePair;
using captcha_detail::CaptchaSlider;

namespace {

std::int64_t systemEpochMs() { return QDateTime::currentMSecsSinceEpoch(); }

QImage decodeImage(const QString& text) {
  QImage image;
  image.loadFromData(RotateCaptchaDialog::decodeBase64Image(text));
  return image;
}

}  // namespace

QByteArray RotateCaptchaDialog::decodeBase64Image(const QString& text) {
  const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
  const QString base64 = comma < 0 ? text : text.mid(comma + 1);
  auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
  return decoded ? *decoded : QByteArray();
}

RotateCaptchaDialog::RotateCaptchaDialog(ApiService& api, const ThemeController& theme,
                                         RotateCaptchaDialogInputs inputs, QWidget* parent,
                                         EpochClock epochMs)
    : QWidget(parent),
      api_(api),
      theme_(theme),
      inputs_(std::move(inputs)),
      epochMs_(epochMs ? std::move(epochMs) : EpochClock(systemEpochMs)),
      track_(std::make_unique<Json>(Json::array())) {
  setObjectName(QStringLiteral("rotateCaptchaDialog"));
  setFixedWidth(metrics::kCaptchaContentWidth);
  const AppThemeData& look = theme_.theme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(metrics::kCaptchaPaddingSide, metrics::kCaptchaPaddingSide,
                             metrics::kCaptchaPaddingSide, metrics::kCaptchaPaddingBottom);
  column->setSpacing(12);

  auto* titleRow = new QHBoxLayout;
  auto* shield = new QLabel(this);
  shield->setPixmap(AppIcons::icon(AppIcon::shield, look.scheme.primary, metrics::kCaptchaIcon)
                        .pixmap(metrics::kCaptchaIcon, metrics::kCaptchaIcon));
  titleRow->addWidget(shield);
  auto* title = new QLabel(inputs_.title.value_or(QStringLiteral("安全验证")), this);
  title->setObjectName(QStringLiteral("captchaTitle"));
  title->setFont(look.font(metrics::kCaptchaTitleSize, 600));
  // The card over the window does not hand its text colour down.
  setThemedLabelColor(title, theme_, &DesktopThemeColors::textPrimary);
  titleRow->addWidget(title, 1);
  refreshButton_ = new IconButton(AppIcon::refresh, QStringLiteral("换一张"), theme_,
                                  metrics::kCaptchaIconButton, metrics::kCaptchaIcon, this);
  refreshButton_->setObjectName(QStringLiteral("captchaRefreshButton"));
  connect(refreshButton_, &QAbstractButton::clicked, this, [this] {
    QCoro::Task<void> refresh = refreshCaptcha();
    (void)refresh;
  });
  titleRow->addWidget(refreshButton_);
  auto* close = new IconButton(AppIcon::close, QStringLiteral("关闭"), theme_,
                               metrics::kCaptchaIconButton, metrics::kCaptchaIcon, this);
  close->setObjectName(QStringLiteral("captchaCloseButton"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (inputs_.onClose) inputs_.onClose();
  });
  titleRow->addWidget(close);
  column->addLayout(titleRow);

  images_ = new CaptchaImagePair(theme_, this);
  column->addWidget(images_, 0, Qt::AlignHCenter);

  auto* hint = new QLabel(QStringLiteral("拖动下方滑块，旋转图片至正确位置"), this);
  hint->setObjectName(QStringLiteral("captchaHint"));
  hint->setProperty("textRole", QStringLiteral("secondary"));
  hint->setAlignment(Qt::AlignCenter);
  column->addWidget(hint);

  auto* sliderHolder = new QWidget(this);
  sliderHolder->setFixedHeight(metrics::kCaptchaSliderHeight);
  auto* stack = new QStackedLayout(sliderHolder);
  slider_ = new CaptchaSlider(theme_, sliderHolder);
  slider_->dragStarted = [this] { onDragStart(); };
  slider_->dragUpdated = [this](double dx) { onDragUpdate(dx); };
  slider_->dragEnded = [this] { onDragEnd(); };
  stack->addWidget(slider_);
  verifyingBar_ = new QWidget(sliderHolder);
  verifyingBar_->setObjectName(QStringLiteral("captchaVerifyingBar"));
  auto* barRow = new QHBoxLayout(verifyingBar_);
  barRow->addStretch(1);
  barRow->addWidget(new ProgressSpinner(theme_, 16, verifyingBar_));
  auto* verifyingText = new QLabel(QStringLiteral("正在验证中..."), verifyingBar_);
  verifyingText->setObjectName(QStringLiteral("captchaVerifyingText"));
  setThemedLabelColor(verifyingText, theme_, &DesktopThemeColors::textSecondary);
  barRow->addWidget(verifyingText);
  barRow->addStretch(1);
  stack->addWidget(verifyingBar_);
  column->addWidget(sliderHolder);

  showCaptcha(inputs_.captcha);
}

RotateCaptchaDialog::~RotateCaptchaDialog() = default;

const Json& RotateCaptchaDialog::track() const { return *track_; }

void RotateCaptchaDialog::showCaptcha(RotateCaptchaModel captcha) {
  currentCaptcha_ = std::move(captcha);
  angle_ = 0;
  sliderPosition_ = 0;
  verifying_ = false;
  loadImages();
  render();
}

void RotateCaptchaDialog::loadImages() {
  masterImage_ = decodeImage(currentCaptcha_.masterImage);
  thumbImage_ = decodeImage(currentCaptcha_.thumbImage);
  images_->setImages(&masterImage_, &thumbImage_);
}

void RotateCaptchaDialog::render() {
  images_->setAngle(angle_);
  slider_->setPosition(sliderPosition_);
  refreshButton_->setEnabled(!verifying_);
  static_cast<QStackedLayout*>(slider_->parentWidget()->layout())
      ->setCurrentWidget(verifying_ ? verifyingBar_ : static_cast<QWidget*>(slider_));
}

void RotateCaptchaDialog::addTrackPoint() {
  track_->push_back(captchaTrackPoint(sliderPosition_ * kTravel, epochMs_()));
}

void RotateCaptchaDialog::onDragStart() {
  if (verifying_) return;
  *track_ = Json::array();
  addTrackPoint();
}

void RotateCaptchaDialog::onDragUpdate(double dx) {
  if (verifying_) return;
  sliderPosition_ = std::clamp((sliderPosition_ * kTravel + dx) / kTravel, 0.0, 1.0);
  angle_ = sliderPosition_ * 360.0;
  addTrackPoint();
  render();
}

void RotateCaptchaDialog::onDragEnd() {
  QCoro::Task<void> verify = handleVerify();
  (void)verify;
}

QCoro::Task<void> RotateCaptchaDialog::handleVerify() {
  if (verifying_) co_return;
  verifying_ = true;
  render();
  const platform::AliveToken alive = lifetime_.token();
  std::exception_ptr failure;
  try {
    const Json track = thinCaptchaTrack(*track_);
    const int angle = roundCaptchaAngle(angle_);
    const QString id = currentCaptcha_.id;
    // A copy: the caller's callable stays alive while its check runs.
    const CaptchaVerifyCallback verify = inputs_.onVerify;
    if (!verify) co_return;
    QCoro::Task<void> check = verify(id, angle, track);
    co_await std::move(check);
    // Accepted: the caller closes the dialog.
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  verifying_ = false;
  render();
  showWindowMessage(this, theme_,
               safeErrorMessage(failure, SafeErrorKind::validation, QStringLiteral("验证失败，请重试")));
  co_await refreshCaptcha();
}

QCoro::Task<void> RotateCaptchaDialog::refreshCaptcha() {
  const platform::AliveToken alive = lifetime_.token();
  std::optional<RotateCaptchaModel> captcha;
  std::exception_ptr failure;
  try {
    QCoro::Task<Json> fetch = api_.getRotateCaptcha();
    const Json reply = co_await std::move(fetch);
    captcha = RotateCaptchaModel::fromJson(reply);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) {
    showWindowMessage(this, theme_, safeErrorMessage(failure, SafeErrorKind::validation));
    co_return;
  }
  showCaptcha(std::move(*captcha));
}

namespace {

struct CaptchaDialogRun {
  std::optional<Json> result;
  QPointer<ModalOverlay> overlay;
};

QCoro::Task<void> verifyAndClose(std::shared_ptr<CaptchaDialogRun> run,
                                 CaptchaVerifyAndClose verify, QString id, int angle, Json track) {
  QCoro::Task<Json> check = verify(std::move(id), angle, std::move(track));
  Json value = co_await std::move(check);
  if (!run->overlay || run->overlay->isDismissed()) co_return;
  run->result = std::move(value);
  run->overlay->dismiss();
}

}  // namespace

QCoro::Task<std::optional<Json>> showRotateCaptchaDialog(QWidget* host, const ThemeController& theme,
                                                         ApiService& api, RotateCaptchaModel captcha,
                                                         CaptchaVerifyAndClose verify,
                                                         std::optional<QString> title) {
  if (host == nullptr) co_return std::nullopt;
  auto run = std::make_shared<CaptchaDialogRun>();
  auto* overlay = new ModalOverlay(host, theme, false, metrics::kCaptchaContentWidth);
  overlay->setObjectName(QStringLiteral("rotateCaptchaOverlay"));
  run->overlay = overlay;
  RotateCaptchaDialogInputs inputs;
  inputs.captcha = std::move(captcha);
  inputs.title = std::move(title);
  inputs.onVerify = [run, verify = std::move(verify)](QString id, int angle, Json track) {
    return verifyAndClose(run, verify, std::move(id), angle, std::move(track));
  };
  inputs.onClose = [run] {
    if (run->overlay) run->overlay->dismiss();
  };
  auto* layout = new QVBoxLayout(overlay->card());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new RotateCaptchaDialog(api, theme, std::move(inputs), overlay->card()));
  overlay->open();
  co_await overlay->closed();
  co_return std::optional<Json>(run->result);
}

}  // namespace vorn
