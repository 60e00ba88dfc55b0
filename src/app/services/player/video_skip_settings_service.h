#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/services/player/video_skip_settings.h"
#include "platform/async/alive_token.h"
#include "platform/async/completion.h"

namespace vorn {

class DesktopPreferences;
class SharedPreferences;

// The opening and ending skip settings of each video: one small JSON file per
// video id in the application-support folder, with the four default keys of
// the preference store (and the old per-video keys, copied into the file the
// first time a video without a valid file loads). One per window: writes to
// one file are queued behind each other (`_pendingWrites`).
class VideoSkipSettingsService {
 public:
  static constexpr const char* kOpeningKey = "video_skip_opening_seconds";
  static constexpr const char* kEndingKey = "video_skip_ending_seconds";
  static constexpr const char* kAutoOpeningKey = "video_auto_skip_opening";
  static constexpr const char* kAutoEndingKey = "video_auto_skip_ending";

  VideoSkipSettingsService(DesktopPreferences& preferences, QString supportFolder);

  // A missing or invalid file gives the defaults (with a debug line). Fails
  // when the preference facade fails or a migration write fails.
  QCoro::Task<VideoSkipSettings> load(std::optional<QString> videoId);
  // A blank or absent id stores the four default keys (fails with Error
  // "无法保存跳过设置" when the store reports a write as not done).
  QCoro::Task<void> save(std::optional<QString> videoId, VideoSkipSettings settings);

  // "video_skip_" + hex SHA-256 of the trimmed id + ".json"; none for a blank id.
  std::optional<QString> _fileFor(const std::optional<QString>& videoId) const;
  static std::optional<int> _readSeconds(const SharedPreferences& store, const std::string& key);
  static std::optional<bool> _readBool(const SharedPreferences& store, const std::string& key);

  // The file's content: compact JSON with the keys in their order.
  static QByteArray encode(const VideoSkipSettings& settings);
  // Whether a write to `path` is queued or running.
  bool hasPendingWrite(const QString& path) const { return _pendingWrites->count(path) > 0; }

 private:
  using PendingWrites = std::map<QString, platform::Completion<void>>;

  QCoro::Task<void> saveDefaults(VideoSkipSettings settings);
  static QCoro::Task<void> writeQueued(std::shared_ptr<PendingWrites> pending, QString path,
                                       QByteArray bytes);

  DesktopPreferences& preferences_;
  platform::AliveToken preferencesAlive_;
  QString supportFolder_;
  std::shared_ptr<PendingWrites> _pendingWrites = std::make_shared<PendingWrites>();
};

}  // namespace vorn
