#include "app/features/live/live_channels.h"

#include <QStringList>
#include <QUrl>

#include "app/services/player/video_player_service.h"
#include "app/utils/json_text.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"

namespace vorn::live_channels {

namespace {

QString liveTextOf(const Json& map, const char* key) {
  if (!map.is_object()) return {};
  const auto found = map.find(key);
  if (found == map.end()) return {};
  return jsonTextForm(*found).value_or(QString());
}

QString liveNameOr(const Json& map, const QString& fallback) {
  if (!map.is_object()) return fallback;
  const auto found = map.find("name");
  if (found == map.end() || found->is_null()) return fallback;
  return jsonTextForm(*found).value_or(fallback);
}

}  // namespace

Json groupsOf(const Json& catalog) {
  if (!catalog.is_object()) return Json::array();
  const auto found = catalog.find("groups");
  return found != catalog.end() && found->is_array() ? *found : Json::array();
}

Json channelsOfGroup(const Json& group) {
  if (!group.is_object()) return Json::array();
  const auto found = group.find("channels");
  return found != group.end() && found->is_array() ? *found : Json::array();
}

QString groupName(const Json& group, int index) {
  return liveNameOr(group, QStringLiteral("线路 %1").arg(index + 1));
}

QString channelName(const Json& channel, int index) {
  return liveNameOr(channel, QStringLiteral("频道 %1").arg(index + 1));
}

QString memberText(const Json& channel, const char* key) { return liveTextOf(channel, key); }

QString channelKey(const Json& channel) {
  const QStringList parts = {liveTextOf(channel, "id").trimmed(),
                             liveTextOf(channel, "sourceCode").trimmed(),
                             liveTextOf(channel, "originalUrl").trimmed(),
                             liveTextOf(channel, "name").trimmed()};
  return parts.join(QChar(u'\0'));
}

std::optional<Json> decodeChannel(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::optional<Json> decoded = tryParseJson(byteView(bytes));
  if (!decoded || !decoded->is_object()) return std::nullopt;
  return decoded;
}

QString encodeChannel(const Json& channel) {
  return QString::fromStdString(channel.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool isPlayableChannel(const Json& channel) {
  const QString address = liveTextOf(channel, "originalUrl");
  if (address.isEmpty()) return false;
  if (VideoPlayerService::isLocalFile(address) || QUrl(address).isLocalFile()) return false;
  if (liveTextOf(channel, "sourceCode") == QStringLiteral("OFFLINE")) {
    const QString scheme = QUrl(address.trimmed()).scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
  }
  return true;
}

}  // namespace vorn::live_channels
