#include "support/platform_fakes/fake_web_view.h"

#include "platform/core/errors.h"

namespace vorn::testing {

platform::WebViewFactory FakeWebViews::factory() {
  return [this](QWidget* parent) -> std::unique_ptr<platform::WebView> {
    if (failCreation) throw platform::Error(QStringLiteral("web view unavailable"));
    ++created;
    return std::make_unique<FakeWebView>(*this, parent);
  };
}

void FakeWebViews::finishHeldLoad(bool ok) {
  if (!held_) return;
  auto held = *held_;
  held_.reset();
  held.complete(ok);
}

FakeWebView::FakeWebView(FakeWebViews& views, QWidget* parent)
    : views_(views), label_(new QLabel(parent)) {
  label_->setObjectName(QStringLiteral("fakeWebView"));
}

FakeWebView::~FakeWebView() { delete label_.data(); }

QCoro::Task<void> FakeWebView::load(QUrl url) {
  url_ = url;
  label_->setText(url.toString());
  views_.loads.push_back(url);
  const FakeLoad behaviour = views_.nextLoad;
  if (behaviour == FakeLoad::fail) throw platform::Error(QStringLiteral("页面加载失败"));
  if (behaviour == FakeLoad::succeed) co_return;
  platform::Completion<bool> held;
  views_.held_ = held;
  const bool ok = co_await held;
  if (!ok) throw platform::Error(QStringLiteral("页面加载失败"));
}

}  // namespace vorn::testing
