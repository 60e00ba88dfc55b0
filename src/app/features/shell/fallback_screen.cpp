#include "app/features/shell/fallback_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/utils/safe_error.h"
#include "app/ui/icon_button.h"
#include "app/ui/label_text_color.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/plain_text_label.h"
#include "platform/async/alive_token.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/system/shared_opengl_contexts.h"
#include "platform/windows/first_exposure.h"

namespace vorn {

namespace {

constexpr int kSpinnerSize = 36;
constexpr int kBarIconButton = 36;
constexpr int kBarIcon = 20;

const char* const kUnavailableText = "兜底网页暂时无法显示，请检查网络或使用右上角浏览器打开。";

}  // namespace

FallbackScreen::FallbackScreen(Inputs inputs, const ThemeController& theme, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), theme_(theme) {
  setObjectName(QStringLiteral("fallbackScreen"));
  setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildTopBar());

  banner_ = plainTextLabel(QString(), this);
  banner_->setObjectName(QStringLiteral("fallbackBanner"));
  banner_->setWordWrap(true);
  banner_->hide();
  column->addWidget(banner_);

  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("fallbackBody"));
  body->setAttribute(Qt::WA_StyledBackground);
  body_ = new QStackedLayout(body);
  webHolder_ = new QWidget(body);
  webHolder_->setObjectName(QStringLiteral("fallbackWebHolder"));
  auto* webLayout = new QVBoxLayout(webHolder_);
  webLayout->setContentsMargins(0, 0, 0, 0);
  body_->addWidget(webHolder_);
  auto* progressHolder = new QWidget(body);
  auto* progressLayout = new QVBoxLayout(progressHolder);
  progress_ = new ProgressSpinner(theme_, kSpinnerSize, progressHolder);
  progress_->setObjectName(QStringLiteral("fallbackProgress"));
  progressLayout->addWidget(progress_, 0, Qt::AlignCenter);
  body_->addWidget(progressHolder);
  unavailable_ = new QLabel(QString::fromUtf8(kUnavailableText), body);
  unavailable_->setObjectName(QStringLiteral("fallbackUnavailableText"));
  unavailable_->setAlignment(Qt::AlignCenter);
  unavailable_->setWordWrap(true);
  unavailable_->setProperty("textRole", QStringLiteral("secondary"));
  body_->addWidget(unavailable_);
  column->addWidget(body, 1);
  column->addWidget(buildBottomBar());

  applyTheme();
  connect(&theme_, &ThemeController::changed, this, [this] { applyTheme(); });

  if (inputs_.startupError) {
    setMessage(safeErrorMessage(platform::Error(*inputs_.startupError),
                                SafeErrorKind::configuration));
  } else {
    setMessage(QString());
  }
}

void FallbackScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (loadStarted_) return;
  loadStarted_ = true;
  // After the frame that shows the screen: loading the web engine takes a while.
  platform::afterFirstExposure(this, [screen = QPointer<FallbackScreen>(this)] {
    if (screen) platform::fireAndForget(screen->loadPage(), QStringLiteral("fallback page"));
  });
}

FallbackScreen::~FallbackScreen() {
  // The page goes with the screen.
  lifetime_.end();
  webView_.reset();
}

bool FallbackScreen::isValidAddress(const QString& address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QWidget* FallbackScreen::buildTopBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("fallbackTopBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setFixedHeight(metrics::kFallbackBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 8, 0);
  auto* close = new IconButton(AppIcon::close, QStringLiteral("关闭"), theme_, kBarIconButton,
                               kBarIcon, bar);
  close->setObjectName(QStringLiteral("fallbackCloseIcon"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (inputs_.close) platform::fireAndForget(inputs_.close(), QStringLiteral("close"));
  });
  row->addWidget(close);
  title_ = new QLabel(inputs_.appName + QStringLiteral(" 兜底页面"), bar);
  title_->setObjectName(QStringLiteral("fallbackTitle"));
  row->addWidget(title_, 1);
  refreshButton_ = new IconButton(AppIcon::refresh, QStringLiteral("刷新网页"), theme_,
                                  kBarIconButton, kBarIcon, bar);
  refreshButton_->setObjectName(QStringLiteral("fallbackRefresh"));
  refreshButton_->setEnabled(false);
  connect(refreshButton_, &QAbstractButton::clicked, this, [this] { refresh(); });
  row->addWidget(refreshButton_);
  auto* browser = new IconButton(AppIcon::openInBrowser, QStringLiteral("在浏览器中打开"), theme_,
                                 kBarIconButton, kBarIcon, bar);
  browser->setObjectName(QStringLiteral("fallbackOpenBrowser"));
  connect(browser, &QAbstractButton::clicked, this, [this] { openInBrowser(); });
  row->addWidget(browser);
  return bar;
}

QWidget* FallbackScreen::buildBottomBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("fallbackBottomBar"));
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setFixedHeight(metrics::kFallbackBarHeight + 12);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(12);
  bottomText_ = new QLabel(QStringLiteral("连接服务遇到问题，请稍后重试"), bar);
  bottomText_->setObjectName(QStringLiteral("fallbackHint"));
  bottomText_->setProperty("textRole", QStringLiteral("secondary"));
  row->addWidget(bottomText_, 1);
  reconnectButton_ = new QPushButton(QStringLiteral("重新连接"), bar);
  reconnectButton_->setObjectName(QStringLiteral("fallbackReconnect"));
  connect(reconnectButton_, &QAbstractButton::clicked, this,
          [this] { platform::fireAndForget(reconnect(), QStringLiteral("reconnect")); });
  row->addWidget(reconnectButton_);
  auto* close = new QPushButton(QStringLiteral("关闭"), bar);
  close->setObjectName(QStringLiteral("fallbackCloseButton"));
  close->setProperty("buttonRole", QStringLiteral("outlined"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (inputs_.close) platform::fireAndForget(inputs_.close(), QStringLiteral("close"));
  });
  row->addWidget(close);
  return bar;
}

QCoro::Task<void> FallbackScreen::loadPage() {
  const platform::AliveToken alive = lifetime_.token();
  if (!isValidAddress(inputs_.fallbackUrl)) {
    setMessage(safeErrorMessage(platform::FormatError(QString()), SafeErrorKind::configuration));
    emit loadFinished();
    co_return;
  }
  try {
    // The web engine sets itself up against the global OpenGL context, made
    // on a worker for the first page that needs it.
    co_await platform::sharedOpenGlContextReady();
    if (!alive.alive()) co_return;
    if (!inputs_.createWebView) throw platform::Error(QStringLiteral("no web view"));
    webView_ = inputs_.createWebView(webHolder_);
    webView_->widget()->setParent(webHolder_);
    webHolder_->layout()->addWidget(webView_->widget());
    const bool loaded =
        co_await platform::whileAlive(alive, webView_->load(QUrl(inputs_.fallbackUrl.trimmed())));
    if (!loaded) co_return;
    webViewReady_ = true;
  } catch (...) {
    if (!alive.alive()) co_return;
    setMessage(safeErrorMessage(std::current_exception(), SafeErrorKind::network));
  }
  refreshButton_->setEnabled(webViewReady_);
  setMessage(message_);
  emit loadFinished();
}

QCoro::Task<void> FallbackScreen::reconnect() {
  if (retrying_ || !inputs_.retry) co_return;
  const platform::AliveToken alive = lifetime_.token();
  retrying_ = true;
  reconnectButton_->setEnabled(false);
  reconnectButton_->setText(QStringLiteral("正在重试"));
  setMessage(QString());
  bool connected = false;
  try {
    const std::optional<bool> result = co_await platform::whileAlive(alive, inputs_.retry());
    if (!result) co_return;
    connected = *result;
  } catch (...) {
    connected = false;
  }
  if (!alive.alive() || connected) co_return;
  retrying_ = false;
  reconnectButton_->setEnabled(true);
  reconnectButton_->setText(QStringLiteral("重新连接"));
  setMessage(safeErrorMessage(platform::StateError("retry failed"), SafeErrorKind::network));
}

void FallbackScreen::openInBrowser() {
  const QUrl url(inputs_.fallbackUrl.trimmed(), QUrl::StrictMode);
  if (url.isValid() && inputs_.openInBrowser && inputs_.openInBrowser(url)) return;
  setMessage(QStringLiteral("无法打开兜底地址，请检查系统浏览器设置。"));
}

void FallbackScreen::refresh() {
  if (webViewReady_ && webView_) webView_->reload();
}

void FallbackScreen::setMessage(const QString& message) {
  message_ = message;
  banner_->setText(message_);
  banner_->setVisible(!message_.isEmpty());
  if (webViewReady_) {
    body_->setCurrentIndex(0);
  } else if (message_.isEmpty()) {
    body_->setCurrentIndex(1);
  } else {
    body_->setCurrentIndex(2);
  }
}

void FallbackScreen::applyTheme() {
  const AppThemeData& theme = theme_.theme();
  title_->setFont(theme.font(theme.appBarTitle));
  QPalette titlePalette = title_->palette();
  titlePalette.setColor(QPalette::WindowText, theme.appBarTitle.color);
  setPaletteKeptByStyle(title_, titlePalette);
  banner_->setFont(theme.font(14, 500));
  unavailable_->setFont(theme.font(theme.text.bodyMedium));
  bottomText_->setFont(theme.font(theme.text.bodyMedium));
}

}  // namespace vorn
