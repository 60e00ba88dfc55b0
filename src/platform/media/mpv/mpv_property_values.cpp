#include "platform/media/mpv/mpv_property_values.h"

#include <QRegularExpression>
#include <QVariantMap>
#include <cmath>
#include <optional>

#include "platform/core/errors.h"

namespace vorn::platform::mpv_values {
namespace {

std::optional<QString> optionalText(const QVariantMap& map, const char* key) {
  const QVariant value = map.value(QString::fromLatin1(key));
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

std::optional<int> optionalInt(const QVariantMap& map, const char* key) {
  const QVariant value = map.value(QString::fromLatin1(key));
  if (!value.isValid()) return std::nullopt;
  return value.toInt();
}

}  // namespace

std::chrono::microseconds secondsToMicroseconds(double seconds) {
  using std::chrono::microseconds;
  if (!std::isfinite(seconds) || seconds < 0) return microseconds{0};
  return microseconds{std::llround(seconds * 1e6)};
}

MediaTracks tracksFrom(const QVariant& trackList) {
  MediaTracks tracks;
  for (const QVariant& item : trackList.toList()) {
    const QVariantMap map = item.toMap();
    MediaTrack track{map.value(QStringLiteral("id")).toString(), optionalText(map, "title"),
                     optionalText(map, "lang"), optionalText(map, "codec")};
    const QString type = map.value(QStringLiteral("type")).toString();
    if (type == u"video") {
      tracks.video.append(track);
    } else if (type == u"audio") {
      tracks.audio.append(track);
    } else if (type == u"sub") {
      tracks.subtitle.append(track);
    }
  }
  return tracks;
}

VideoParams videoParamsFrom(const QVariant& value) {
  const QVariantMap map = value.toMap();
  VideoParams params;
  params.pixelFormat = optionalText(map, "pixelformat");
  params.width = optionalInt(map, "w");
  params.height = optionalInt(map, "h");
  params.displayWidth = optionalInt(map, "dw");
  params.displayHeight = optionalInt(map, "dh");
  if (map.contains(QStringLiteral("aspect"))) {
    params.aspect = map.value(QStringLiteral("aspect")).toDouble();
  }
  params.rotate = optionalInt(map, "rotate");
  return params;
}

QString trackIdFrom(const QVariant& value) {
  if (!value.isValid()) return QStringLiteral("no");
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool() ? QStringLiteral("auto") : QStringLiteral("no");
  }
  return value.toString();
}

QString checkedTrackId(const QString& id) {
  static const QRegularExpression number(QStringLiteral("^[0-9]{1,9}$"));
  if (id == u"auto" || id == u"no" || number.match(id).hasMatch()) return id;
  throw InvalidArgumentError("unknown track id");
}

}  // namespace vorn::platform::mpv_values
