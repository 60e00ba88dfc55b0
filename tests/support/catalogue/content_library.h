#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include "platform/core/json.h"
#include <optional>

namespace vorn::testing {

// What a play address (an episode's or a live channel's) resolves to.
struct PlayTarget {
  qint64 vodId = 0;  // 0 for a live channel
  QString sourceCode;
  int episodeIndex = 0;
  QString accessLevel = QStringLiteral("free");  // "free", "login" or "vip"
  QString clip;                                  // the sample media that plays it
  vorn::Json headers;                // object, or null
  bool ticket = false;                           // resolved in two steps
  // A live channel's stream: "hls" (a sliding-window playlist of the clip's
  // segments) or "ts" (one endless MPEG-TS stream); empty for an episode.
  QString liveStream;
};

// Listing filter of the category endpoint.
struct VideoFilter {
  qint64 typeId = 0;  // 0: every category
  QString area;
  QString videoClass;
  QString year;  // a year, or "更早" for the years before the category's list
  QString sort = QStringLiteral("time");  // "time", "hot" or "score"
};

struct SearchQuery {
  QString keyword;
  QList<qint64> typeIds;
  QStringList years;
  QStringList areas;
  QString sort = QStringLiteral("relevance");  // also "time", "score", "hot", "week_hot"
};

// The browsable content: videos with their play sources and episodes,
// categories with filters, rankings, the weekly schedule, live channels, the
// home document and the hot search words. Read-only once loaded.
class ContentLibrary {
 public:
  using Json = vorn::Json;

  struct Video {
    qint64 id = 0;
    Json record;  // the data file's entry with "play_sources" filled in
  };

  // `document` has "{base}" already replaced; `baseUrl` builds the media and
  // poster addresses. Throws std::runtime_error on a malformed document.
  void load(const Json& document, const QString& baseUrl);
  // How often load() ran: what the library answers changes only then.
  int loads() const { return loads_; }

  const Video* video(qint64 id) const;
  QList<const Video*> videos() const;
  const Json& categories() const { return categories_; }
  QString typeName(qint64 typeId) const;

  // Shapes of a video in replies.
  Json card(const Video& video) const;
  Json detail(const Video& video) const;
  Json rankingEntry(const Video& video, int rank, const QString& board) const;
  Json scheduleEntry(const Video& video, const QString& remark) const;

  QList<const Video*> list(const VideoFilter& filter) const;
  QList<const Video*> search(const SearchQuery& query) const;
  QList<const Video*> byActor(const QString& actor) const;
  Json suggestions(const QString& keyword, int limit) const;
  // "day", "week" or "month"; none for another board.
  std::optional<QList<const Video*>> ranking(const QString& board, qint64 categoryId) const;
  // Keys "1" (Monday) to "7" (Sunday).
  Json schedule() const;
  Json liveCatalogue() const;
  Json homepage() const;
  Json hotSearches() const;
  // Every video in an order of its own for each seed (a user, or 0 for
  // guests); videos of the preferred categories first.
  QList<const Video*> recommendations(qint64 seed, const QSet<qint64>& preferredTypes) const;

  // The episode or channel behind a play address, whatever its source code.
  std::optional<PlayTarget> resolve(const QString& url) const;
  // As resolve(), when the source code is the address's own (any letter case).
  std::optional<PlayTarget> playTarget(const QString& url, const QString& sourceCode) const;
  QString mediaUrl(const QString& clip) const;
  // Every sample clip the content refers to.
  QStringList clips() const;
  // The clips of the live channels.
  const QStringList& liveClips() const { return liveClips_; }

 private:
  struct Episode {
    qint64 vodId = 0;
    int sourceIndex = 0;
    int episodeIndex = 0;
  };

  void loadSources(const Json& sources);
  void loadVideo(const Json& entry);
  Json playSources(const Json& entry) const;
  QString episodeClip(qint64 vodId, int sourceIndex, int episodeIndex) const;
  bool matchesYear(const Video& video, const QString& year) const;

  int loads_ = 0;
  QString baseUrl_;
  Json categories_ = Json::array();
  Json sources_ = Json::object();
  std::map<qint64, Video> videos_;
  QList<qint64> order_;
  QHash<QString, Episode> episodesByUrl_;
  QHash<QString, Json> channelsByUrl_;
  Json home_ = Json::object();
  Json schedule_ = Json::object();
  Json live_ = Json::object();
  Json hot_ = Json::array();
  QStringList episodeClips_;
  QStringList previewClips_;
  QStringList liveClips_;
  // Clips of several minutes, and the videos that play one ("clip" of the video) in every episode.
  QStringList longClips_;
  std::map<qint64, QString> videoClips_;
};

}  // namespace vorn::testing
