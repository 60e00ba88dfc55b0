#pragma once

#include <QLabel>
#include <QPointer>

#include "platform/webview/web_view.h"

namespace vorn::platform {

// The web view of a build without a web engine (the Windows program: the web
// engine does not build with its compiler). It shows one line saying so in
// the page's place; a load of an http or https address completes at once so
// that the page's frame, with its way to the system browser, stays usable.
class WebViewStandIn final : public WebView {
 public:
  explicit WebViewStandIn(QWidget* parent);
  ~WebViewStandIn() override;

  static const QString& notice();

  QWidget* widget() const override { return label_; }
  QCoro::Task<void> load(QUrl url) override;
  void reload() override {}
  bool canGoBack() const override { return false; }
  void back() override {}
  QUrl url() const override { return url_; }
  bool drawsPages() const override { return false; }

 private:
  QPointer<QLabel> label_;
  QUrl url_;
};

}  // namespace vorn::platform
