#include "support/catalogue/danmaku_library.h"

#include <zlib.h>

#include <QRandomGenerator>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "support/catalogue/content_library.h"
#include "support/catalogue/danmaku_large_document.h"
#include "support/catalogue/json_values.h"

namespace vorn::testing {
namespace {

using json_values::text;
using json_values::utf8;

const char* const kColours[] = {"#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFD54F",
                                "#4FC3F7", "#FF8A65", "#AED581", "#F48FB1"};
// The sample clips last 10 to 20 seconds; comments stay inside the first 18.
constexpr double kLastSecond = 18.0;

}  // namespace

DanmakuLibrary::DanmakuLibrary(const ContentLibrary& content) : content_(content) {}

void DanmakuLibrary::load(const Json& danmaku, const Json& videos) {
  if (!danmaku.is_object()) return;
  for (const Json& phrase : danmaku.value("phrases", Json::array())) phrases_.append(text(phrase));
  perEpisode_ = int(json_values::integerOr(danmaku, "per_episode", perEpisode_));
  const Json videoEntries = danmaku.value("videos", Json::object());
  for (const auto& [id, entries] : videoEntries.items()) {
    const auto number = json_values::integer(QString::fromStdString(id));
    if (!number || !entries.is_array())
      throw std::runtime_error("catalogue: bad danmaku entry " + id);
    explicit_[*number] = entries;
  }
  for (const Json& video : videos) {
    if (video.value("danmaku_gzip", false) == true) {
      gzipped_.insert(json_values::integerOr(video, "vod_id", 0));
    }
    if (video.value("danmaku_large", false) == true) {
      large_.insert(json_values::integerOr(video, "vod_id", 0));
    }
  }
}

DanmakuLibrary::Json DanmakuLibrary::items(const QString& videoUrl) const {
  Json list = Json::array();
  const std::optional<PlayTarget> target = content_.resolve(videoUrl);
  if (!target || target->vodId == 0) return list;
  if (large_.contains(target->vodId)) return largeDanmakuDocument(target->vodId, target->episodeIndex);
  const auto given = explicit_.find(target->vodId);
  if (given != explicit_.end()) {
    for (const Json& item : given->second) list.push_back(item);
  }
  if (phrases_.isEmpty()) return list;
  // One generator per episode, so every request sees the same comments.
  QRandomGenerator random(quint32(target->vodId * 1000 + target->episodeIndex));
  for (int index = 0; index < perEpisode_; ++index) {
    const double time = std::round((0.3 + random.generateDouble() * (kLastSecond - 0.3)) * 10) / 10;
    const quint32 roll = random.bounded(20u);
    const char* position = roll == 0 ? "top" : roll == 1 ? "bottom" : "right";
    const char* colour = kColours[random.bounded(quint32(std::size(kColours)))];
    const QString phrase = phrases_.at(int(random.bounded(quint32(phrases_.size()))));
    list.push_back(Json::array({time, position, colour, "", utf8(phrase), "", "", "25"}));
  }
  return list;
}

bool DanmakuLibrary::compressed(const QString& videoUrl) const {
  const std::optional<PlayTarget> target = content_.resolve(videoUrl);
  return target && gzipped_.contains(target->vodId);
}

QByteArray DanmakuLibrary::document(const QString& videoUrl) const {
  Json body = Json::object();
  body["code"] = 0;
  body["msg"] = "ok";
  body["danmuku"] = items(videoUrl);
  const QByteArray text = QByteArray::fromStdString(body.dump());
  return compressed(videoUrl) ? gzip(text) : text;
}

QByteArray DanmakuLibrary::gzip(const QByteArray& data) {
  z_stream stream{};
  // 15 window bits plus 16: a gzip header and trailer instead of zlib's.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("gzip: cannot start");
  }
  QByteArray output(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = uInt(output.size());
  const int result = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("gzip: cannot compress");
  output.resize(qsizetype(stream.total_out));
  return output;
}

}  // namespace vorn::testing
