#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

#include "app/models/danmaku_document.h"
#include "platform/core/json_fwd.h"
#include "platform/http/http_response.h"

namespace vorn {

// Limits of the straight fetch from a danmaku server.
struct DanmakuFetchLimits {
  std::chrono::milliseconds headTimeout{10000};
  std::chrono::milliseconds idleTimeout{10000};
};

// Fetches and reads the danmaku document of an episode, through the service's API or straight
// from the danmaku server the video names. One per player component.
class DanmakuService {
 public:
  using ApiFetch = std::function<QCoro::Task<platform::HttpResponse>(QString videoUrl)>;
  using DirectFetch = std::function<QCoro::Task<QByteArray>(QString uri)>;

  // The most body bytes read, compressed or not.
  static constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;
  // The most bytes a compressed body may inflate to.
  static constexpr qint64 kMaxInflatedBytes = 32 * 1024 * 1024;

  DanmakuService(ApiFetch apiFetch, DirectFetch directFetch);

  // The document of `videoUrl`: the empty one when there is nothing to fetch. Fails with what
  // the fetch and parseBytes throw; a direct base address that is not http(s) fails unfetched.
  QCoro::Task<DanmakuDocumentPtr> fetch(QString danmakuApiBase, bool useCloudParse,
                                        QString videoUrl) const;

  // Reads a body (gzip or plain JSON). Fails with "danmaku response too large" for more than
  // kMaxBodyBytes, or a compressed body that inflates past kMaxInflatedBytes, and passes on
  // decoding failures.
  static DanmakuDocumentPtr parseBytes(const QByteArray& bytes);
  static bool isGzip(const QByteArray& bytes);

  // GET of `uri` into memory under the size cap and the time limits.
  static QCoro::Task<QByteArray> fetchDirectBytes(QString uri, DanmakuFetchLimits limits = {});

  // encodeURIComponent: every UTF-8 byte except A-Z a-z 0-9 - _ . ! ~ * ' ( ) as upper-case %XX.
  static QString encodeUriComponent(const QString& text);

  // The episode address whose danmaku are loaded, or none.
  static std::optional<QString> selectVideoUrl(int episodeIndex, const QString& episodeName,
                                               const vorn::Json& playSources,
                                               const QStringList& priority, bool requireKnownHost,
                                               const QStringList& knownHosts = knownSiteHosts());
  static QStringList parseSourcePriority(const vorn::Json& value);
  static QString episodeUrl(const vorn::Json& source, int episodeIndex, const QString& episodeName);
  static QString sourceCode(const vorn::Json& source);

  static QStringList defaultSourcePriority();
  // The web hosts of the known video sites, one per default source code, in the same order.
  static QStringList knownSiteHosts();

 private:
  ApiFetch apiFetch_;
  DirectFetch directFetch_;
};

}  // namespace vorn
