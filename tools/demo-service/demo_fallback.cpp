#include "demo_fallback.h"

#include <QUrl>

#include "support/fake_service.h"

using vorn::testing::FakeReply;
using vorn::testing::RecordedRequest;

namespace {

const char* const kFallbackPage = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>澜屿视频 · 服务维护中</title>
<style>
  body { margin: 0; font-family: "Noto Sans CJK SC", sans-serif; background: #0f1117; color: #e8eaed; }
  main { max-width: 640px; margin: 72px auto; padding: 0 24px; }
  h1 { font-size: 28px; margin-bottom: 8px; }
  p { color: #9ca3af; line-height: 1.7; font-size: 15px; }
  .card { background: #1a1d29; border: 1px solid #2d3142; border-radius: 14px; padding: 20px 24px; margin-top: 24px; }
  .card h2 { font-size: 16px; margin: 0 0 8px; color: #5b8def; }
  li { color: #9ca3af; line-height: 1.9; }
</style>
</head>
<body>
<main>
  <h1>澜屿视频暂时无法连接</h1>
  <p>服务器正在维护或网络连接不稳定。您的观看记录、收藏和设置都保存在本机，不会丢失。</p>
  <div class="card">
    <h2>您可以尝试</h2>
    <ul>
      <li>检查网络连接后，点击下方的“重新连接”。</li>
      <li>稍等几分钟，服务恢复后即可继续观看。</li>
      <li>如果问题持续，请通过官方渠道反馈。</li>
    </ul>
  </div>
</main>
</body>
</html>
)";

}  // namespace

DemoFallback::DemoFallback(vorn::testing::FakeService& service, const QString& fallbackUrl,
                           const QString& configUrl, int refuseConfigSeconds)
    : service_(service), refuseForMs_(qint64(refuseConfigSeconds) * 1000) {
  uptime_.start();
  const QString pagePath = QUrl(fallbackUrl).path();
  if (!pagePath.isEmpty()) {
    service_.setReply("GET", pagePath,
                      FakeReply::text(fallbackPage(), 200, "text/html; charset=utf-8"));
  }
  if (refuseForMs_ <= 0) return;
  serveConfigAt(QStringLiteral("/zelk.json"));
  const QString configPath = QUrl(configUrl).path();
  if (!configPath.isEmpty()) serveConfigAt(configPath);
}

QByteArray DemoFallback::fallbackPage() { return QByteArray(kFallbackPage); }

void DemoFallback::serveConfigAt(const QString& path) {
  service_.setHandler("GET", path, [this](const RecordedRequest&) {
    if (uptime_.elapsed() < refuseForMs_) return FakeReply::empty(503);
    return FakeReply::text(service_.encryptedConfigDocument());
  });
}
