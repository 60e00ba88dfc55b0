#include "platform/webview/web_view.h"

#include <QDesktopServices>
#include <QDir>
#include <QLibrary>

#include "platform/core/errors.h"
#include "platform/system/library_folder.h"
#include "platform/system/shared_opengl_contexts.h"
#include "platform/webview/engine/web_view_module.h"

namespace vorn::platform {

WebView::~WebView() = default;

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

std::unique_ptr<WebView> createSystemWebView(QWidget* parent) {
  // Before the engine's library loads: it sets itself up against the share context.
  ensureSharedOpenGlContexts();
  const VornWebViewCreate create = resolveCreate();
  std::unique_ptr<WebView> view(create(parent));
  if (!view) throw Error(QStringLiteral("the web view could not be created"));
  return view;
}

bool isWebEngineLoaded() { return webEngineModule().isLoaded(); }

bool openInSystemBrowser(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace vorn::platform
