// The web view over QtWebEngine, built as the module "vorn_webview" that the
// platform loads on first use.
#include <QAuthenticator>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <optional>

#include "platform/async/completion.h"
#include "platform/core/errors.h"
#include "platform/webview/engine/web_view_module.h"
#include "platform/webview/web_view.h"

namespace vorn::platform {

namespace {

// Only http and https pages; every other scheme (file, data, custom schemes)
// is refused before anything loads.
class RestrictedPage final : public QWebEnginePage {
 public:
  RestrictedPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator, const QString&) {
              *authenticator = QAuthenticator();
            });
    connect(this, &QWebEnginePage::selectClientCertificate, this,
            [](QWebEngineClientCertificateSelection selection) { selection.selectNone(); });
    // Camera, microphone, location, notifications and the rest: refused.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
              setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
  }

  static bool isAllowed(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || url.toString() == u"about:blank";
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return isAllowed(url);
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

void restrict(QWebEngineProfile* profile) {
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setSpellCheckEnabled(false);
  // Pages may not save files on the user's machine.
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                   [](QWebEngineDownloadRequest* download) { download->cancel(); });
  profile->cookieStore()->setCookieFilter(
      [](const QWebEngineCookieStore::FilterRequest&) { return false; });
  QWebEngineSettings* settings = profile->settings();
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
  settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
  settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
}

class WebEngineView final : public WebView {
 public:
  explicit WebEngineView(QWidget* parent) {
    // An off-the-record profile of this view alone: nothing reaches the disk
    // and nothing is shared with another view.
    profile_ = new QWebEngineProfile(this);
    restrict(profile_);
    view_ = new QWebEngineView(parent);
    view_->setObjectName(QStringLiteral("webEngineView"));
    page_ = new RestrictedPage(profile_, view_);
    view_->setPage(page_);
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) { finishLoad(ok); });
    connect(view_, &QWebEngineView::urlChanged, this, [this] { emit historyChanged(); });
  }

  ~WebEngineView() override {
    if (pending_) pending_->fail(std::make_exception_ptr(StateError("web view released")));
    // The page goes before its profile.
    delete view_.data();
  }

  QWidget* widget() const override { return view_; }

  QCoro::Task<void> load(QUrl url) override {
    if (!RestrictedPage::isAllowed(url)) throw Error(QStringLiteral("页面加载失败"));
    if (pending_) pending_->fail(std::make_exception_ptr(Error(QStringLiteral("页面加载失败"))));
    Completion<bool> done;
    pending_ = done;
    view_->load(url);
    const bool ok = co_await done;
    if (!ok) throw Error(QStringLiteral("页面加载失败"));
  }

  void reload() override {
    if (view_) view_->reload();
  }
  bool canGoBack() const override { return view_ && view_->history()->canGoBack(); }
  void back() override {
    if (view_) view_->back();
  }
  QUrl url() const override { return view_ ? view_->url() : QUrl(); }

 private:
  void finishLoad(bool ok) {
    if (!pending_) return;
    auto done = *pending_;
    pending_.reset();
    done.complete(ok);
  }

  QWebEngineProfile* profile_ = nullptr;
  QPointer<QWebEngineView> view_;
  RestrictedPage* page_ = nullptr;
  std::optional<Completion<bool>> pending_;
};

}  // namespace

}  // namespace vorn::platform

extern "C" Q_DECL_EXPORT vorn::platform::WebView* vorn_webview_create(QWidget* parent) {
  try {
    return new vorn::platform::WebEngineView(parent);
  } catch (...) {
    return nullptr;
  }
}
