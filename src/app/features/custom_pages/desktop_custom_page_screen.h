#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/async/generation.h"
#include "platform/async/lifetime_guard.h"
#include "platform/webview/web_view.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vorn {

class IconButton;
class ThemeController;

// One custom page in the content area: a bar with back, refresh and (when
// allowed) open-in-browser, an error band, and the page's web view; a
// spinner while it loads and a failure display with "重新加载". Where the
// web view draws no pages (a build without a web engine) the page's place
// says so instead, with a button to the system browser when the page allows
// it. Removing the screen releases its web view; a late step of its start
// changes nothing.
class DesktopCustomPageScreen : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    QString title;
    QString url;
    bool allowBrowser = true;
  };
  struct Services {
    const ThemeController* theme = nullptr;
    platform::WebViewFactory createWebView;
    std::function<bool(const QUrl&)> openInBrowser;
  };

  DesktopCustomPageScreen(Inputs inputs, Services services, QWidget* parent = nullptr);
  ~DesktopCustomPageScreen() override;

  bool isReady() const { return ready_; }
  bool isInitialised() const { return initialised_; }
  bool canGoBack() const { return canGoBack_; }
  // The web view draws no pages: the notice stands in the page's place.
  bool showsNotice() const { return notice_; }
  const std::optional<QString>& errorText() const { return error_; }
  platform::WebView* webView() const { return webView_.get(); }

  QCoro::Task<void> retryLoading();
  void openInBrowser();

 private:
  QCoro::Task<void> initializeWebView();
  void disposeWebView();
  void render();
  void setError(std::optional<QString> text);

  Inputs inputs_;
  Services services_;
  std::unique_ptr<platform::WebView> webView_;
  bool canGoBack_ = false;
  bool ready_ = false;
  bool initialised_ = false;
  bool disposed_ = false;
  bool notice_ = false;
  std::optional<QString> error_;
  // Each start of a web view; a step of an older start changes nothing.
  platform::Generation starts_;

  IconButton* backButton_ = nullptr;
  IconButton* refreshButton_ = nullptr;
  QLabel* band_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* failurePage_ = nullptr;
  QLabel* failureText_ = nullptr;
  QWidget* noticePage_ = nullptr;
  QWidget* webHolder_ = nullptr;

  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
