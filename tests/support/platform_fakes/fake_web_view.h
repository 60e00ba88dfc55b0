#pragma once

#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include "platform/async/completion.h"
#include "platform/webview/web_view.h"

namespace vorn::testing {

// What a fake web view does with a load.
enum class FakeLoad { succeed, fail, hold };

// Web views that show the address they were given as text; a test decides
// whether views can be made and how loads end.
class FakeWebViews {
 public:
  platform::WebViewFactory factory();

  bool failCreation = false;
  FakeLoad nextLoad = FakeLoad::succeed;

  std::vector<QUrl> loads;
  int reloads = 0;
  int created = 0;
  // Ends a held load.
  void finishHeldLoad(bool ok);

 private:
  friend class FakeWebView;
  std::optional<platform::Completion<bool>> held_;
};

class FakeWebView : public platform::WebView {
  Q_OBJECT

 public:
  FakeWebView(FakeWebViews& views, QWidget* parent);
  ~FakeWebView() override;

  QWidget* widget() const override { return label_; }
  QCoro::Task<void> load(QUrl url) override;
  void reload() override { ++views_.reloads; }
  bool canGoBack() const override { return false; }
  void back() override {}
  QUrl url() const override { return url_; }

 private:
  FakeWebViews& views_;
  QPointer<QLabel> label_;
  QUrl url_;
};

}  // namespace vorn::testing
