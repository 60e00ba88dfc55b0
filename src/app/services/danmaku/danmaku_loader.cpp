#include "app/services/danmaku/danmaku_loader.h"

#include "app/services/danmaku/danmaku_console.h"

#include <QDebug>
#include <QHash>
#include <utility>

#include "app/utils/log_masking.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"

namespace vorn {
namespace {


// URLs appear in the console only as this key.
QString urlKey(const QString& url) { return QString::number(qHash(url, 0)); }

}  // namespace

DanmakuLoader::DanmakuLoader(DanmakuService service, std::function<Source()> source,
                             std::function<bool()> onScreen, QObject* parent)
    : QObject(parent),
      service_(std::move(service)),
      source_(std::move(source)),
      onScreen_(std::move(onScreen)) {}

void DanmakuLoader::reload() {
  ++generation_;
  document_ = DanmakuDocument::empty();
  position_.setValue(0.0);
  const Source source = source_();
  const QString url = source.danmakuVideoUrl.trimmed();
  if (!disposed_ && onScreen_()) emit documentChanged();
  if (source.isLive || url.isEmpty()) return;
  platform::fireAndForget(load(url, generation_), QStringLiteral("danmaku load"));
}

bool DanmakuLoader::current(qint64 generation) const {
  return !disposed_ && onScreen_() && generation == generation_;
}

QCoro::Task<void> DanmakuLoader::load(QString videoUrl, qint64 generation) {
  const platform::AliveToken alive = lifetime_.token();
  danmakuConsole(QStringLiteral("弹幕: 开始加载, generation=%1, videoUrlKey=%2")
              .arg(generation)
              .arg(urlKey(videoUrl)));
  const Source source = source_();
  try {
    QCoro::Task<DanmakuDocumentPtr> fetch =
        service_.fetch(source.danmakuApiBase, source.useDanmakuCloudParse, videoUrl);
    DanmakuDocumentPtr document = co_await fetch;
    if (!alive) co_return;
    if (!current(generation)) {
      danmakuConsole(QStringLiteral("弹幕: 丢弃旧请求结果, requestGeneration=%1, currentGeneration=%2")
                  .arg(generation)
                  .arg(generation_));
      co_return;
    }
    document_ = std::move(document);
    emit documentChanged();
    danmakuConsole(QStringLiteral("弹幕: 加载完成, generation=%1, count=%2")
                .arg(generation)
                .arg(document_->items().size()));
  } catch (...) {
    if (!alive) co_return;
    danmakuConsole(QStringLiteral("弹幕: 加载失败, generation=%1, videoUrlKey=%2, error=%3")
                .arg(generation)
                .arg(urlKey(videoUrl))
                .arg(sanitizeForLog(platform::errorText(std::current_exception()))));
  }
}

}  // namespace vorn
