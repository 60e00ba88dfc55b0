// A window's player side over the real engine (libmpv, no sound) whose
// service resolves "…/<name>" to the media server's "/<name>.mp4".
#pragma once

#include <memory>

#include "app/services/player/player_clock.h"
#include "app/services/player/player_release_queue.h"
#include "app/services/player/video_player_environment.h"
#include "app/services/player/video_player_service.h"
#include "app/features/player/player_test_support.h"
#include "platform/core/json.h"
#include "platform/media/media_engine.h"
#include "support/media/media_http_server.h"

namespace vorn::testing {

inline QCoro::Task<vorn::Json> resolveToMediaServer(MediaHttpServer* server, vorn::Json headers,
                                                    QString url) {
  vorn::Json reply = vorn::Json::object();
  reply["url"] = server->url(QLatin1Char('/') + url.section(u'/', -1) + ".mp4").toStdString();
  if (!headers.is_null()) reply["headers"] = headers;
  co_return reply;
}

// `headers` (a JSON object, or null for none) come with every resolved address.
inline VideoPlayerEnvironment libmpvPlayerEnvironment(MediaHttpServer& server,
                                                      std::shared_ptr<RecordingPlayerLog> log,
                                                      vorn::Json headers = nullptr) {
  VideoPlayerEnvironment environment;
  environment.createPlayer = [](platform::MediaPlayerConfiguration configuration) {
    configuration.audioOutput = QStringLiteral("null");
    return createEnginePlayer(std::move(configuration));
  };
  environment.clock = std::make_shared<SystemPlayerClock>();
  environment.log = log;
  environment.releaseQueue = std::make_shared<PlayerReleaseQueue>(log);
  MediaHttpServer* target = &server;
  environment.playerService = std::make_shared<VideoPlayerService>(
      [target, headers](QString url, std::optional<QString>) {
        return resolveToMediaServer(target, headers, std::move(url));
      },
      log);
  return environment;
}

}  // namespace vorn::testing
