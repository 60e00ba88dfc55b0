#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/async/lifetime_guard.h"
#include "platform/webview/web_view.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace vorn {

class IconButton;
class ThemeController;

// The main window's home page when start-up could not reach the service: the
// service's fallback page in a web view, the reason in a banner, and two ways
// on: reconnect (the root shows the main screen when it works) and close (the
// exit sequence). The page can also be opened in the system's browser.
class FallbackScreen : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    QString appName;
    QString fallbackUrl;
    std::optional<QString> startupError;
    // True when the connection works now.
    std::function<QCoro::Task<bool>()> retry;
    std::function<QCoro::Task<void>()> close;
    platform::WebViewFactory createWebView;
    std::function<bool(const QUrl&)> openInBrowser;
  };

  FallbackScreen(Inputs inputs, const ThemeController& theme, QWidget* parent = nullptr);
  ~FallbackScreen() override;

  // What the banner says; empty when it is hidden.
  const QString& message() const { return message_; }
  bool isWebViewReady() const { return webViewReady_; }
  bool isRetrying() const { return retrying_; }
  platform::WebView* webView() const { return webView_.get(); }

  // The address is an http or https URI with a host.
  static bool isValidAddress(const QString& address);

  QCoro::Task<void> reconnect();
  void openInBrowser();

 signals:
  // The page has been loaded, or loading it failed.
  void loadFinished();

 protected:
  // The page starts loading once the screen is first shown.
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildTopBar();
  QWidget* buildBottomBar();
  QCoro::Task<void> loadPage();
  void setMessage(const QString& message);
  void refresh();
  void applyTheme();

  Inputs inputs_;
  const ThemeController& theme_;
  std::unique_ptr<platform::WebView> webView_;
  QString message_;
  bool retrying_ = false;
  bool webViewReady_ = false;
  bool loadStarted_ = false;
  IconButton* refreshButton_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* banner_ = nullptr;
  QLabel* unavailable_ = nullptr;
  QLabel* bottomText_ = nullptr;
  QWidget* progress_ = nullptr;
  QWidget* webHolder_ = nullptr;
  QStackedLayout* body_ = nullptr;
  QPushButton* reconnectButton_ = nullptr;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
