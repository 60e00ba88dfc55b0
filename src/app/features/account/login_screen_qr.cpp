// The QR-code tab of the sign-in panel: creating a code, its countdown and
// the polling of its state.
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/features/account/login_screen.h"
#include "app/services/session/auth_service.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/utils/safe_error.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/plain_text_label.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/qr/qr_code_image.h"

namespace vorn {

namespace {

constexpr int kDefaultQrLifetimeSeconds = 180;
constexpr auto kPollSpacing = std::chrono::seconds(2);

// The views of the tab, in the order of the stacked widget.
enum QrView { loadingView, messageView, promptView, codeView };

class TimerQrPollTicker final : public QrPollTicker {
 public:
  TimerQrPollTicker() {
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // A copy: the tick may restart or stop the ticker.
      const auto onTick = onTick_;
      if (onTick) onTick();
    });
  }
  void start(std::function<void()> onTick) override {
    onTick_ = std::move(onTick);
    timer_.start();
  }
  void stop() override {
    timer_.stop();
    onTick_ = nullptr;
  }
  bool isActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::function<void()> onTick_;
};

QString textOf(const Json& map, const char* key) {
  const auto found = map.find(key);
  if (found == map.end() || found->is_null()) return {};
  if (found->is_string()) return QString::fromStdString(found->get<std::string>());
  return QString::fromStdString(found->dump());
}

QPushButton* refreshButton(const QString& objectName, const QString& text, const QString& role,
                           const ThemeController& theme, QWidget* parent) {
  auto* button = new QPushButton(
      AppIcons::icon(AppIcon::refresh, theme.theme().colors.textPrimary, 18), text, parent);
  button->setObjectName(objectName);
  button->setProperty("buttonRole", role);
  button->setAutoDefault(false);
  return button;
}

QLabel* centredLabel(const QString& objectName, QWidget* parent) {
  auto* label = plainTextLabel(QString(), parent);
  label->setObjectName(objectName);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

QLabel* iconLabel(AppIcon icon, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(AppIcons::icon(icon, colour, metrics::kLoginQrIcon)
                       .pixmap(metrics::kLoginQrIcon, metrics::kLoginQrIcon));
  return label;
}

}  // namespace

std::unique_ptr<QrPollTicker> makeTimerQrPollTicker() {
  return std::make_unique<TimerQrPollTicker>();
}

QString LoginScreen::qrCountdownText(int remainingSeconds) {
  return QStringLiteral("有效期 %1:%2")
      .arg(remainingSeconds / 60)
      .arg(remainingSeconds % 60, 2, 10, QLatin1Char('0'));
}

int LoginScreen::qrLifetimeSeconds(const Json& data) {
  const auto found = data.is_object() ? data.find("expires_in") : data.end();
  if (!data.is_object() || found == data.end() || found->is_null()) {
    return kDefaultQrLifetimeSeconds;
  }
  if (found->is_number_integer() || found->is_number_unsigned()) {
    // Held within int: a lifetime beyond that is as good as none.
    const double value = found->get<double>();
    return static_cast<int>(std::clamp(value, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
  }
  if (found->is_number_float()) {
    const double value = found->get<double>();
    if (!std::isfinite(value)) throw platform::FormatError("\"expires_in\" is not a finite number");
    return static_cast<int>(std::trunc(std::clamp(value, double(std::numeric_limits<int>::min()),
                                                  double(std::numeric_limits<int>::max()))));
  }
  throw platform::FormatError(std::string("\"expires_in\" is ") + found->type_name() +
                              ", not a number");
}

LoginScreen::TimePoint LoginScreen::now() const { return clock_(); }

QWidget* LoginScreen::noticeView(AppIcon icon, const QColor& colour, const QString& textName,
                                 QLabel** text, const QString& buttonName,
                                 const QString& buttonText) {
  auto* view = new QWidget(qrViews_);
  auto* column = new QVBoxLayout(view);
  column->addStretch(1);
  column->addWidget(iconLabel(icon, colour, view));
  *text = centredLabel(textName, view);
  column->addWidget(*text);
  auto* button = refreshButton(buttonName, buttonText, QStringLiteral("outlined"), theme_, view);
  connect(button, &QAbstractButton::clicked, this, [this] { generateQrCode(); });
  column->addWidget(button, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

QWidget* LoginScreen::buildQrView() {
  const AppThemeData& look = theme_.theme();
  qrViews_ = new QStackedWidget(this);
  qrViews_->setObjectName(QStringLiteral("qrViews"));

  auto* loading = new QWidget(qrViews_);
  auto* loadingColumn = new QVBoxLayout(loading);
  auto* spinner = new ProgressSpinner(theme_, 32, loading);
  spinner->setObjectName(QStringLiteral("qrSpinner"));
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  qrViews_->addWidget(loading);

  // A failure or an end: the message and "刷新二维码".
  qrViews_->addWidget(noticeView(AppIcon::error, look.scheme.error, QStringLiteral("qrMessage"),
                                 &qrMessageText_, QStringLiteral("qrRetryButton"),
                                 QStringLiteral("刷新二维码")));
  // No code yet: the prompt and "生成二维码".
  qrViews_->addWidget(noticeView(AppIcon::qrCode, look.colors.textSecondary,
                                 QStringLiteral("qrPrompt"), &qrPromptText_,
                                 QStringLiteral("qrGenerateButton"), QStringLiteral("生成二维码")));

  auto* code = new QWidget(qrViews_);
  auto* codeColumn = new QVBoxLayout(code);
  codeColumn->addStretch(1);
  qrImageLabel_ = centredLabel(QStringLiteral("qrImage"), code);
  qrImageLabel_->setStyleSheet(QStringLiteral("background: white; border-radius: 12px; padding: %1px;")
                                   .arg(metrics::kLoginQrTilePadding));
  codeColumn->addWidget(qrImageLabel_, 0, Qt::AlignHCenter);
  auto* scan = centredLabel(QStringLiteral("qrScanHint"), code);
  scan->setText(QStringLiteral("请使用手机 APP 扫描二维码登录"));
  codeColumn->addWidget(scan);
  auto* countdownRow = new QHBoxLayout;
  countdownRow->addStretch(1);
  auto* timer = new QLabel(code);
  timer->setPixmap(AppIcons::icon(AppIcon::timer, look.colors.textSecondary, 16).pixmap(16, 16));
  countdownRow->addWidget(timer);
  qrCountdown_ = new QLabel(code);
  qrCountdown_->setObjectName(QStringLiteral("qrCountdown"));
  qrCountdown_->setProperty("textRole", QStringLiteral("secondary"));
  countdownRow->addWidget(qrCountdown_);
  countdownRow->addStretch(1);
  codeColumn->addLayout(countdownRow);
  auto* confirmHint = centredLabel(QStringLiteral("qrConfirmHint"), code);
  confirmHint->setProperty("textRole", QStringLiteral("hint"));
  confirmHint->setText(QStringLiteral("扫描后请在手机上确认登录"));
  codeColumn->addWidget(confirmHint);
  auto* refresh = refreshButton(QStringLiteral("qrRefreshButton"), QStringLiteral("刷新二维码"),
                                QStringLiteral("text"), theme_, code);
  connect(refresh, &QAbstractButton::clicked, this, [this] { generateQrCode(); });
  codeColumn->addWidget(refresh, 0, Qt::AlignHCenter);
  codeColumn->addStretch(1);
  qrViews_->addWidget(code);
  return qrViews_;
}

void LoginScreen::renderQr() {
  qrPromptText_->setText(QStringLiteral("使用手机扫码，快速登录 ") + inputs_.appName);
  if (qrLoading_) {
    qrViews_->setCurrentIndex(loadingView);
  } else if (qrMessage_) {
    qrMessageText_->setText(*qrMessage_);
    qrViews_->setCurrentIndex(messageView);
  } else if (!qrContent_ || qrContent_->isEmpty()) {
    qrViews_->setCurrentIndex(promptView);
  } else {
    qrImageLabel_->setPixmap(QPixmap::fromImage(qrImage_));
    qrViews_->setCurrentIndex(codeView);
  }
  renderQrCountdown();
}

void LoginScreen::renderQrCountdown() {
  qrCountdown_->setText(qrCountdownText(qrRemainingSeconds_));
}

void LoginScreen::generateQrCode() {
  platform::fireAndForget(generateQrCodeTask(), QStringLiteral("二维码生成"));
}

QCoro::Task<void> LoginScreen::generateQrCodeTask() {
  const int generation = ++qrGeneration_;
  ticker_->stop();
  qrPollInFlight_ = false;
  qrLastPollStart_.reset();
  qrExpiry_.reset();
  qrLoading_ = true;
  qrMessage_.reset();
  qrContent_.reset();
  qrToken_.reset();
  qrImage_ = QImage();
  qrRemainingSeconds_ = 0;
  renderQr();

  const platform::AliveToken alive = lifetime_.token();
  std::exception_ptr failure;
  try {
    QCoro::Task<Json> create = auth_.createQrCode();
    const Json data = co_await std::move(create);
    if (!alive || qrGeneration_ != generation) co_return;
    const int lifetime = qrLifetimeSeconds(data);
    const QString content = textOf(data, "qr_content");
    QImage image;
    if (!content.isEmpty()) {
      image = platform::paintQrCode(platform::encodeQrCode(content.toUtf8()),
                                    metrics::kLoginQrModule);
    }
    qrExpiry_ = now() + std::chrono::seconds(lifetime);
    qrContent_ = content;
    qrToken_ = textOf(data, "qr_token");
    qrImage_ = std::move(image);
    qrRemainingSeconds_ = lifetime;
    qrLoading_ = false;
    renderQr();
    startQrPolling(generation);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !alive || qrGeneration_ != generation) co_return;
  qrLoading_ = false;
  qrMessage_ = safeErrorMessage(failure, SafeErrorKind::authentication);
  renderQr();
}

void LoginScreen::startQrPolling(int generation) {
  ticker_->stop();
  const QString token = qrToken_.value_or(QString());
  if (token.isEmpty()) return;
  ticker_->start([this, generation, token] { onQrTick(generation, token); });
}

std::function<bool()> LoginScreen::qrValidity(int generation, const QString& token) {
  return [this, alive = lifetime_.token(), generation, token] {
    return alive && qrGeneration_ == generation && qrToken_ == token && qrExpiry_ &&
           now() < *qrExpiry_;
  };
}

void LoginScreen::endQrCode(const QString& message) {
  ticker_->stop();
  ++qrGeneration_;
  qrMessage_ = message;
  qrContent_.reset();
  qrToken_.reset();
  qrImage_ = QImage();
  renderQr();
}

void LoginScreen::onQrTick(int generation, const QString& token) {
  if (qrGeneration_ != generation) {
    ticker_->stop();
    return;
  }
  const TimePoint current = now();
  const auto left =
      qrExpiry_ ? std::chrono::duration_cast<std::chrono::milliseconds>(*qrExpiry_ - current)
                : std::chrono::milliseconds(0);
  const int remaining = left.count() <= 0 ? 0 : static_cast<int>((left.count() + 999) / 1000);
  if (remaining != qrRemainingSeconds_) {
    qrRemainingSeconds_ = remaining;
    renderQrCountdown();
  }
  if (!qrValidity(generation, token)()) {
    endQrCode(QStringLiteral("二维码已过期，请刷新"));
    return;
  }
  if (qrPollInFlight_) return;
  if (qrLastPollStart_ && current - *qrLastPollStart_ < kPollSpacing) return;
  qrLastPollStart_ = current;
  qrPollInFlight_ = true;
  platform::fireAndForget(pollQrStatus(generation, token), QStringLiteral("二维码状态查询"));
}

QCoro::Task<void> LoginScreen::pollQrStatus(int generation, QString token) {
  const platform::AliveToken alive = lifetime_.token();
  const std::function<bool()> valid = qrValidity(generation, token);
  try {
    QCoro::Task<Json> check = auth_.checkQrCodeStatus(token, valid);
    const Json data = co_await std::move(check);
    if (!alive) co_return;
    const QString status = textOf(data, "status");
    const bool confirmed = status == QStringLiteral("confirmed") && data.contains("access_token") &&
                           !data["access_token"].is_null();
    // A code that ran out (or was left) while the service was saving its
    // confirmation: when the window's session now holds that token, the
    // user is signed in all the same.
    const bool signedInAnyway =
        confirmed && auth_.accessToken() && *auth_.accessToken() == textOf(data, "access_token");
    if (!valid() && !signedInAnyway) {
      if (qrGeneration_ == generation) qrPollInFlight_ = false;
      co_return;
    }
    if (confirmed) {
      ticker_->stop();
      ++qrGeneration_;
      QCoro::Task<void> announce = announceSignIn(QStringLiteral("登录成功"));
      co_await std::move(announce);
    } else if (status == QStringLiteral("expired")) {
      endQrCode(QStringLiteral("二维码已过期，请刷新"));
    } else if (status == QStringLiteral("cancelled")) {
      endQrCode(QStringLiteral("二维码已取消"));
    }
  } catch (...) {
    // A failed status request shows nothing; the countdown goes on.
  }
  if (alive && qrGeneration_ == generation) qrPollInFlight_ = false;
}

}  // namespace vorn
