#include "platform/webview/web_view.h"

#include <QDesktopServices>
#include <QDir>
#include <QLibrary>

#include "platform/core/errors.h"
#include "platform/system/library_folder.h"
#include "platform/system/shared_opengl_contexts.h"
#include "platform/webview/engine/web_view_module.h"
#include "platform/webview/web_view_stand_in.h"

namespace vorn::platform {

WebView::~WebView() = default;

#ifndef Q_OS_WIN
namespace {

// One module per process, loaded on first use and kept to the end.
QLibrary& webEngineModule() {
  static QLibrary library(QDir(platformLibraryFolder()).filePath(QStringLiteral("vorn_webview")));
  return library;
}

VornWebViewCreate resolveCreate() {
  QLibrary& module = webEngineModule();
  if (!module.isLoaded() && !module.load()) {
    throw Error(QStringLiteral("cannot load the web view module: ") + module.errorString());
  }
  auto create = reinterpret_cast<VornWebViewCreate>(module.resolve(VORN_WEBVIEW_CREATE_SYMBOL));
  if (!create) {
    throw Error(QStringLiteral("the web view module has no entry ") +
                QString::fromLatin1(VORN_WEBVIEW_CREATE_SYMBOL));
  }
  return create;
}

}  // namespace
#endif

std::unique_ptr<WebView> createSystemWebView(QWidget* parent) {
#ifdef Q_OS_WIN
  // No web engine in the Windows build.
  return std::make_unique<WebViewStandIn>(parent);
#else
  // Before the engine's library loads: it sets itself up against the share context.
  ensureSharedOpenGlContexts();
  const VornWebViewCreate create = resolveCreate();
  std::unique_ptr<WebView> view(create(parent));
  if (!view) throw Error(QStringLiteral("the web view could not be created"));
  return view;
#endif
}

bool isWebEngineLoaded() {
#ifdef Q_OS_WIN
  return false;
#else
  return webEngineModule().isLoaded();
#endif
}

bool openInSystemBrowser(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace vorn::platform
