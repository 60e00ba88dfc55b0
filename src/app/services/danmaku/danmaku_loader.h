#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <functional>

#include "app/models/danmaku_document.h"
#include "app/utils/double_notifier.h"
#include "app/services/danmaku/danmaku_service.h"
#include "platform/async/lifetime_guard.h"

namespace vorn {

// The player component's danmaku loading: keeps its document in step with the media that plays,
// one generation per reload. Only the newest generation's fetch installs its document.
class DanmakuLoader : public QObject {
  Q_OBJECT

 public:
  // What the component's parameters say at the moment of a reload or load.
  struct Source {
    QString danmakuVideoUrl;
    QString danmakuApiBase;
    bool useDanmakuCloudParse = false;
    bool isLive = false;
  };

  DanmakuLoader(DanmakuService service, std::function<Source()> source,
                std::function<bool()> onScreen, QObject* parent = nullptr);

  // Empties the document, resets the position and starts the load of the current address.
  void reload();
  // The component is gone: results that arrive later are dropped.
  void dispose() { disposed_ = true; }

  const DanmakuDocumentPtr& document() const { return document_; }
  DoubleNotifier& position() { return position_; }
  qint64 generation() const { return generation_; }

 signals:
  // The component rebuilds: a new document is in place.
  void documentChanged();

 private:
  QCoro::Task<void> load(QString videoUrl, qint64 generation);
  bool current(qint64 generation) const;

  DanmakuService service_;
  std::function<Source()> source_;
  std::function<bool()> onScreen_;
  DanmakuDocumentPtr document_ = DanmakuDocument::empty();
  DoubleNotifier position_;
  qint64 generation_ = 0;
  bool disposed_ = false;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
