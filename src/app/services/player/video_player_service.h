#pragma once

#include <qcoro/qcorotask.h>

#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/json_fwd.h"

namespace vorn {

class ApiService;
class PlayerLog;

// A playable address and the headers the play source wants with it.
struct ResolvedVideoUrl {
  std::optional<QMap<QString, QString>> headers;
  QString url;
};

// Turns an episode address into a playable one through the service's
// parse-url call. One per window, without state.
class VideoPlayerService {
 public:
  using ParseVideoUrl =
      std::function<QCoro::Task<vorn::Json>(QString url, std::optional<QString> sourceCode)>;

  VideoPlayerService(ParseVideoUrl parseVideoUrl, std::shared_ptr<PlayerLog> log);
  // Over the window's API.
  VideoPlayerService(ApiService& api, std::shared_ptr<PlayerLog> log);

  // "OFFLINE" and local files stay as they are; anything else is resolved by
  // the service. Fails with "解析返回空URL" when the reply names no address,
  // otherwise with the resolution's failure (a VideoParseException).
  QCoro::Task<ResolvedVideoUrl> resolveVideoUrl(QString sourceCode, QString url);

  static bool isLocalFile(const QString& url);

 private:
  ParseVideoUrl parseVideoUrl_;
  std::shared_ptr<PlayerLog> log_;
};

}  // namespace vorn
