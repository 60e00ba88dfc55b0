#pragma once

#include "platform/platform_api.h"
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

namespace vorn::platform {

// An embedded web page. Pages shown here come from outside the program: the
// view exposes no object to their scripts, reads no local file, stores no
// cookie and sends no credential of the user; only http and https pages
// load.
class VORN_PLATFORM_API WebView : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~WebView() override;

  // The widget to place in a layout; owned by this object.
  virtual QWidget* widget() const = 0;
  // Loads the address and completes when the page has loaded; fails with
  // Error("页面加载失败") when it could not be loaded, and with
  // StateError("web view released") when the view goes first.
  virtual QCoro::Task<void> load(QUrl url) = 0;
  virtual void reload() = 0;
  virtual bool canGoBack() const = 0;
  virtual void back() = 0;
  virtual QUrl url() const = 0;
  // False for a view that never draws a page (the stand-in of a build without
  // a web engine): what holds it says in the page's place that the page
  // cannot be shown here.
  virtual bool drawsPages() const { return true; }

 signals:
  // The page's history changed (a navigation, back).
  void historyChanged();
};

// Makes a web view as a child of `parent`; fails with Error when the web
// engine cannot be loaded.
using WebViewFactory = std::function<std::unique_ptr<WebView>(QWidget* parent)>;

// The web view of the desktop (QtWebEngine). The engine lives in its own
// module, loaded on the first call, so a program that shows no web page
// never maps it. Fails with Error when the module cannot be loaded. On
// Windows there is no web engine: the view is a WebViewStandIn.
std::unique_ptr<WebView> createSystemWebView(QWidget* parent);
// Whether the module has been loaded.
bool isWebEngineLoaded();

// Opens the address in the system's browser; false when the system reports
// that it could not.
bool openInSystemBrowser(const QUrl& url);

}  // namespace vorn::platform
