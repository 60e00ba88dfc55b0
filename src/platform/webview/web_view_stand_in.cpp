#include "platform/webview/web_view_stand_in.h"

#include "platform/core/errors.h"

namespace vorn::platform {

WebViewStandIn::WebViewStandIn(QWidget* parent) : label_(new QLabel(notice(), parent)) {
  label_->setObjectName(QStringLiteral("webViewStandIn"));
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
}

WebViewStandIn::~WebViewStandIn() { delete label_; }

const QString& WebViewStandIn::notice() {
  static const QString text = QStringLiteral("此版本不含内嵌网页视图，请在浏览器中打开此页面。");
  return text;
}

QCoro::Task<void> WebViewStandIn::load(QUrl url) {
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    throw Error(QStringLiteral("页面加载失败"));
  }
  url_ = std::move(url);
  co_return;
}

}  // namespace vorn::platform
