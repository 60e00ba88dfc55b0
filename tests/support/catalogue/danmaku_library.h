#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include "platform/core/json.h"

namespace vorn::testing {

class ContentLibrary;

// Danmaku documents of the episodes: the data file's own entries of a video
// followed by comments made from its phrase list, the same for every request.
// Videos marked "danmaku_gzip" are served gzip-compressed; videos marked "danmaku_large" get a
// large document of their own (see danmaku_large_document.h) instead.
class DanmakuLibrary {
 public:
  using Json = vorn::Json;

  explicit DanmakuLibrary(const ContentLibrary& content);

  // The data file's "danmaku": {"phrases", "per_episode", "videos": {id: [items]}}.
  void load(const Json& danmaku, const Json& videos);

  // The reply body for an episode address; an empty document for an address
  // the catalogue does not know.
  QByteArray document(const QString& videoUrl) const;
  // The same items as JSON, before any compression.
  Json items(const QString& videoUrl) const;
  bool compressed(const QString& videoUrl) const;

  static QByteArray gzip(const QByteArray& data);

 private:
  const ContentLibrary& content_;
  QStringList phrases_;
  int perEpisode_ = 40;
  std::map<qint64, Json> explicit_;
  QSet<qint64> gzipped_;
  QSet<qint64> large_;
};

}  // namespace vorn::testing
