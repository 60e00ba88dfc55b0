#include "app/features/custom_pages/desktop_custom_page_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/features/custom_pages/desktop_custom_page.h"
#include "app/theme/search_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/clamped_label.h"
#include "app/ui/icon_button.h"
#include "app/ui/plain_text_label.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/search_glyphs.h"
#include "app/ui/state_view.h"
#include "app/utils/safe_error.h"
#include "platform/async/alive_token.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/system/shared_opengl_contexts.h"
#include "platform/webview/web_view_stand_in.h"

namespace vorn {

namespace sm = metrics::search;

namespace {

// The bar's back button: an arrow, dimmed while disabled.
class CustomPageBackButton : public IconButton {
 public:
  CustomPageBackButton(const ThemeController& theme, QWidget* parent)
      : IconButton(AppIcon::play, QStringLiteral("返回上一页"), theme, sm::kCustomBarButton,
                   sm::kCustomBarIcon, parent),
        theme_(theme) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    const double icon = sm::kCustomBarIcon;
    paintSearchGlyph(painter, SearchGlyph::arrowBack,
                     QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                     isEnabled() ? theme.colors.textPrimary : theme.colors.textHint);
  }

 private:
  const ThemeController& theme_;
};

}  // namespace

DesktopCustomPageScreen::DesktopCustomPageScreen(Inputs inputs, Services services,
                                                 QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), services_(std::move(services)) {
  setObjectName(QStringLiteral("customPageScreen"));
  const ThemeController& theme = *services_.theme;
  const AppThemeData& data = theme.theme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("customPageBar"));
  bar->setFixedHeight(sm::kCustomBarHeight);
  bar->setAutoFillBackground(true);
  setThemedPalette(bar, theme, [](QPalette& palette, const AppThemeData& now) {
    palette.setColor(QPalette::Window, now.scheme.surface);
  });
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(sm::kCustomBarGap, 0, sm::kCustomBarGap, 0);
  row->setSpacing(0);
  backButton_ = new CustomPageBackButton(theme, bar);
  backButton_->setObjectName(QStringLiteral("customPageBack"));
  connect(backButton_, &QAbstractButton::clicked, this, [this] {
    if (webView_) webView_->back();
  });
  row->addWidget(backButton_);
  row->addSpacing(sm::kCustomBarGap);
  auto* title = new ClampedLabel(inputs_.title, 1, bar);
  title->setObjectName(QStringLiteral("customPageTitle"));
  setThemedFont(title, theme,
                [](const AppThemeData& now) { return now.font(now.text.titleMedium); });
  setThemedLabelColor(title, theme, &DesktopThemeColors::textPrimary);
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(title, 1);
  refreshButton_ = new IconButton(AppIcon::refresh, QStringLiteral("刷新网页"), theme,
                                  sm::kCustomBarButton, sm::kCustomBarIcon, bar);
  refreshButton_->setObjectName(QStringLiteral("customPageRefresh"));
  connect(refreshButton_, &QAbstractButton::clicked, this, [this] {
    if (webView_) webView_->reload();
  });
  row->addWidget(refreshButton_);
  if (inputs_.allowBrowser) {
    auto* browser = new IconButton(AppIcon::openInBrowser, QStringLiteral("在浏览器中打开"), theme,
                                   sm::kCustomBarButton, sm::kCustomBarIcon, bar);
    browser->setObjectName(QStringLiteral("customPageOpenInBrowser"));
    connect(browser, &QAbstractButton::clicked, this, [this] { openInBrowser(); });
    row->addWidget(browser);
  }
  column->addWidget(bar);

  band_ = plainTextLabel(QString(), this);
  band_->setObjectName(QStringLiteral("customPageErrorBand"));
  band_->setWordWrap(true);
  band_->setContentsMargins(sm::kCustomBandPaddingX, sm::kCustomBandPaddingY,
                            sm::kCustomBandPaddingX, sm::kCustomBandPaddingY);
  band_->setAutoFillBackground(true);
  setThemedPalette(band_, theme, [](QPalette& palette, const AppThemeData& now) {
    palette.setColor(QPalette::Window, now.scheme.errorContainer.isValid() ? now.scheme.errorContainer
                                                                           : now.scheme.error);
    palette.setColor(QPalette::WindowText, now.scheme.onErrorContainer.isValid()
                                               ? now.scheme.onErrorContainer
                                               : now.scheme.onError);
  });
  band_->hide();
  column->addWidget(band_);

  body_ = new QStackedWidget(this);
  loadingPage_ = new QWidget(body_);
  loadingPage_->setObjectName(QStringLiteral("customPageLoading"));
  auto* loading = new QVBoxLayout(loadingPage_);
  loading->addWidget(new ProgressSpinner(theme, sm::kSpinnerSize, loadingPage_), 0,
                     Qt::AlignCenter);
  body_->addWidget(loadingPage_);

  auto* failure = new StateView(QStringLiteral("customPageFailure"), body_);
  failurePage_ = failure;
  failureText_ = new QLabel(failurePage_);
  failureText_->setObjectName(QStringLiteral("customPageFailureText"));
  setThemedLabelColor(failureText_, theme, &DesktopThemeColors::textSecondary);
  failureText_->setText(inputs_.allowBrowser
                            ? QStringLiteral("网页暂时无法显示，请检查网络或使用浏览器打开。")
                            : QStringLiteral("网页暂时无法显示，请检查网络。"));
  failure->addPart(failureText_);
  failure->addSpacing(sm::kCustomRetryGap);
  QPushButton* retry =
      failure->addRetry(QStringLiteral("重新加载"), QStringLiteral("customPageRetry"), [this] {
        platform::fireAndForget(retryLoading(), QStringLiteral("custom page retry"));
      });
  retry->setIcon(AppIcons::icon(AppIcon::refresh, data.scheme.onPrimary, sm::kCustomRetryIcon));
  body_->addWidget(failurePage_);

  // Where the web view draws no pages: the stand-in's notice, and the way to
  // the system browser where the page allows it. Nothing here reloads: a
  // reload could never show the page.
  auto* notice = new StateView(QStringLiteral("customPageNotice"), body_);
  noticePage_ = notice;
  auto* noticeText =
      new QLabel(inputs_.allowBrowser ? platform::WebViewStandIn::notice()
                                      : QStringLiteral("此版本不含内嵌网页视图，无法显示此页面。"),
                 noticePage_);
  noticeText->setObjectName(QStringLiteral("customPageNoticeText"));
  noticeText->setAlignment(Qt::AlignCenter);
  noticeText->setWordWrap(true);
  setThemedLabelColor(noticeText, theme, &DesktopThemeColors::textPrimary);
  notice->addPart(noticeText, Qt::Alignment());
  if (inputs_.allowBrowser) {
    notice->addSpacing(sm::kCustomRetryGap);
    QPushButton* open =
        notice->addRetry(QStringLiteral("在浏览器中打开"), QStringLiteral("customPageNoticeOpen"),
                         [this] { openInBrowser(); });
    open->setIcon(
        AppIcons::icon(AppIcon::openInBrowser, data.scheme.onPrimary, sm::kCustomRetryIcon));
  }
  body_->addWidget(noticePage_);

  webHolder_ = new QWidget(body_);
  webHolder_->setObjectName(QStringLiteral("customPageWeb"));
  new QVBoxLayout(webHolder_);
  webHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  body_->addWidget(webHolder_);
  column->addWidget(body_, 1);

  render();
  platform::fireAndForget(initializeWebView(), QStringLiteral("custom page"));
}

DesktopCustomPageScreen::~DesktopCustomPageScreen() {
  disposed_ = true;
  lifetime_.end();
  if (webView_) disconnect(webView_.get(), nullptr, this, nullptr);
  webView_.reset();
}

QCoro::Task<void> DesktopCustomPageScreen::initializeWebView() {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token start = starts_.next();
  if (!isUsableCustomPageUrl(inputs_.url)) {
    setError(safeErrorMessage(
        std::make_exception_ptr(platform::FormatError(QStringLiteral("invalid page address"))),
        SafeErrorKind::configuration));
    co_return;
  }
  const QUrl url(inputs_.url);
  std::exception_ptr failure;
  try {
    // The web engine sets itself up against the global OpenGL context, made
    // on a worker for the first page that needs it.
    co_await platform::sharedOpenGlContextReady();
    if (!alive || disposed_ || !starts_.isCurrent(start)) co_return;
    disposeWebView();
    if (!services_.createWebView) throw platform::Error(QStringLiteral("no web view"));
    webView_ = services_.createWebView(webHolder_);
    if (!webView_) throw platform::Error(QStringLiteral("no web view"));
    initialised_ = true;
    if (disposed_) {
      disposeWebView();
      co_return;
    }
    if (!webView_->drawsPages()) {
      // No web engine in this build: the page cannot be shown here, whatever
      // the network does.
      disposeWebView();
      notice_ = true;
      render();
      co_return;
    }
    webHolder_->layout()->addWidget(webView_->widget());
    platform::WebView* view = webView_.get();
    connect(view, &platform::WebView::historyChanged, this, [this, view] {
      if (disposed_ || webView_.get() != view) return;
      canGoBack_ = view->canGoBack();
      render();
    });
    QCoro::Task<void> loading = view->load(url);
    co_await std::move(loading);
    if (!alive || disposed_ || !starts_.isCurrent(start)) co_return;
    ready_ = true;
    render();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !alive || disposed_ || !starts_.isCurrent(start)) co_return;
  setError(safeErrorMessage(failure, SafeErrorKind::network));
}

QCoro::Task<void> DesktopCustomPageScreen::retryLoading() {
  if (disposed_) co_return;
  const platform::AliveToken alive = lifetime_.token();
  error_.reset();
  ready_ = false;
  render();
  if (initialised_ && webView_) {
    const platform::Generation::Token start = starts_.next();
    bool reloaded = false;
    try {
      // Loading the address again is the reload whose outcome can be told.
      QCoro::Task<void> loading = webView_->load(QUrl(inputs_.url));
      co_await std::move(loading);
      reloaded = true;
    } catch (...) {
    }
    if (!alive || disposed_ || !starts_.isCurrent(start)) co_return;
    if (reloaded) {
      ready_ = true;
      render();
      co_return;
    }
  }
  QCoro::Task<void> starting = initializeWebView();
  co_await std::move(starting);
}

void DesktopCustomPageScreen::openInBrowser() {
  if (!inputs_.allowBrowser) return;
  if (!isUsableCustomPageUrl(inputs_.url)) {
    setError(QStringLiteral("网页地址无效。"));
    return;
  }
  bool opened = false;
  try {
    opened = services_.openInBrowser && services_.openInBrowser(QUrl(inputs_.url));
  } catch (...) {
    opened = false;
  }
  if (!opened) setError(QStringLiteral("无法打开网页，请检查系统浏览器设置。"));
}

void DesktopCustomPageScreen::disposeWebView() {
  if (!webView_) return;
  disconnect(webView_.get(), nullptr, this, nullptr);
  // Released on the next turn: a load of this view may be finishing in this call stack.
  platform::WebView* view = webView_.release();
  if (QWidget* widget = view->widget()) widget->hide();
  view->deleteLater();
}

void DesktopCustomPageScreen::setError(std::optional<QString> text) {
  if (disposed_) return;
  error_ = std::move(text);
  render();
}

void DesktopCustomPageScreen::render() {
  backButton_->setEnabled(ready_ && canGoBack_);
  refreshButton_->setEnabled(ready_);
  band_->setVisible(error_ && !error_->isEmpty());
  band_->setText(error_.value_or(QString()));
  if (notice_) {
    body_->setCurrentWidget(noticePage_);
  } else if (ready_) {
    body_->setCurrentWidget(webHolder_);
  } else if (!error_ || error_->isEmpty()) {
    body_->setCurrentWidget(loadingPage_);
  } else {
    body_->setCurrentWidget(failurePage_);
  }
}

}  // namespace vorn
