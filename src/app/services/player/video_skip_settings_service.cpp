#include "app/services/player/video_skip_settings_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <limits>

#include "app/services/player/player_debug.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "platform/storage/atomic_file.h"

namespace vorn {

namespace {

constexpr const char* kSkipFormatError = "跳过设置字段缺失、类型错误或秒数为负";
constexpr const char* kSkipSaveError = "无法保存跳过设置";

// What reading a skip file found; `failure` is the file system's text.
struct SkipFileRead {
  bool exists = false;
  QByteArray bytes;
  std::optional<QString> failure;
};

SkipFileRead readSkipFile(const QString& path) {
  SkipFileRead read;
  if (!QFile::exists(path)) return read;
  read.exists = true;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    read.failure = file.errorString();
    return read;
  }
  read.bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) read.failure = file.errorString();
  return read;
}

std::optional<int> skipSecondsOf(const vorn::Json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned()) {
    const auto count = value.get<std::uint64_t>();
    if (count > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(count);
  }
  const auto count = value.get<std::int64_t>();
  if (count < 0 || count > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(count);
}

// The four values of a valid file content, else nothing.
std::optional<VideoSkipSettings> skipSettingsOf(const vorn::Json& content) {
  if (!content.is_object()) return std::nullopt;
  const auto member = [&content](const char* key) -> const vorn::Json* {
    const auto found = content.find(key);
    return found == content.end() ? nullptr : &*found;
  };
  const vorn::Json* opening = member("openingSeconds");
  const vorn::Json* ending = member("endingSeconds");
  const vorn::Json* autoOpening = member("autoSkipOpening");
  const vorn::Json* autoEnding = member("autoSkipEnding");
  if (!opening || !ending || !autoOpening || !autoEnding) return std::nullopt;
  const auto openingSeconds = skipSecondsOf(*opening);
  const auto endingSeconds = skipSecondsOf(*ending);
  if (!openingSeconds || !endingSeconds || !autoOpening->is_boolean() ||
      !autoEnding->is_boolean()) {
    return std::nullopt;
  }
  return VideoSkipSettings{*openingSeconds, *endingSeconds, autoOpening->get<bool>(),
                           autoEnding->get<bool>()};
}

void writeSkipFile(const QString& path, const QByteArray& bytes) {
  platform::createParentFolder(path);
  platform::replaceFileAtomically(path, bytes);
}

void requirePreferencesAlive(const platform::AliveToken& alive) {
  platform::requireAlive(alive, "preferences closed");
}

}  // namespace

VideoSkipSettingsService::VideoSkipSettingsService(DesktopPreferences& preferences,
                                                   QString supportFolder)
    : preferences_(preferences),
      preferencesAlive_(preferences.aliveToken()),
      supportFolder_(std::move(supportFolder)) {}

std::optional<QString> VideoSkipSettingsService::_fileFor(
    const std::optional<QString>& videoId) const {
  const QString id = videoId.value_or(QString()).trimmed();
  if (id.isEmpty()) return std::nullopt;
  const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256);
  return QDir(supportFolder_).filePath(QStringLiteral("video_skip_") +
                                       QString::fromLatin1(hash.toHex()) +
                                       QStringLiteral(".json"));
}

std::optional<int> VideoSkipSettingsService::_readSeconds(const SharedPreferences& store,
                                                          const std::string& key) {
  const std::optional<vorn::Json> value = store.get(key);
  if (!value) return std::nullopt;
  const std::optional<int> seconds = skipSecondsOf(*value);
  if (!seconds) {
    qCDebug(lcPlayer).noquote() << QStringLiteral("视频跳过设置偏好无效，使用回退值: key=") +
                                       QString::fromStdString(key) + QStringLiteral(", type=") +
                                       QString::fromUtf8(value->type_name());
  }
  return seconds;
}

std::optional<bool> VideoSkipSettingsService::_readBool(const SharedPreferences& store,
                                                        const std::string& key) {
  const std::optional<vorn::Json> value = store.get(key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) {
    qCDebug(lcPlayer).noquote() << QStringLiteral("视频跳过设置偏好类型无效，使用回退值: key=") +
                                       QString::fromStdString(key) + QStringLiteral(", type=") +
                                       QString::fromUtf8(value->type_name());
    return std::nullopt;
  }
  return value->get<bool>();
}

QByteArray VideoSkipSettingsService::encode(const VideoSkipSettings& settings) {
  vorn::Json content = vorn::Json::object();
  content["openingSeconds"] = settings.openingSeconds;
  content["endingSeconds"] = settings.endingSeconds;
  content["autoSkipOpening"] = settings.autoSkipOpening;
  content["autoSkipEnding"] = settings.autoSkipEnding;
  return QByteArray::fromStdString(content.dump());
}

QCoro::Task<VideoSkipSettings> VideoSkipSettingsService::load(std::optional<QString> videoId) {
  const std::optional<QString> path = _fileFor(videoId);
  const QString id = videoId.value_or(QString()).trimmed();
  const platform::AliveToken alive = preferencesAlive_;
  if (path) {
    const QString filePath = *path;
    QCoro::Task<SkipFileRead> reading =
        platform::runOnWorker([filePath] { return readSkipFile(filePath); });
    const SkipFileRead read = co_await std::move(reading);
    if (read.exists) {
      if (read.failure) {
        qCDebug(lcPlayer).noquote() << QStringLiteral("视频跳过设置文件读取失败 (") + filePath +
                                           QStringLiteral("): ") + *read.failure;
      } else {
        const std::optional<vorn::Json> content =
            tryParseJson(std::string_view(read.bytes.constData(), read.bytes.size()));
        const std::optional<VideoSkipSettings> stored =
            content ? skipSettingsOf(*content) : std::nullopt;
        if (stored) co_return *stored;
        qCDebug(lcPlayer).noquote() << QStringLiteral("视频跳过设置文件无效 (") + filePath +
                                           QStringLiteral("): ") +
                                           QString::fromUtf8(kSkipFormatError);
      }
    }
  }
  requirePreferencesAlive(alive);
  QCoro::Task<SharedPreferences> opening = SharedPreferences::getInstance(preferences_);
  const SharedPreferences store = co_await std::move(opening);
  VideoSkipSettings result;
  result.openingSeconds = _readSeconds(store, kOpeningKey).value_or(30);
  result.endingSeconds = _readSeconds(store, kEndingKey).value_or(60);
  result.autoSkipOpening = _readBool(store, kAutoOpeningKey).value_or(false);
  result.autoSkipEnding = _readBool(store, kAutoEndingKey).value_or(false);
  if (!path) co_return result;
  const std::string suffix = "_" + id.toStdString();
  bool migrated = false;
  if (const auto value = _readSeconds(store, kOpeningKey + suffix)) {
    result.openingSeconds = *value;
    migrated = true;
  }
  if (const auto value = _readSeconds(store, kEndingKey + suffix)) {
    result.endingSeconds = *value;
    migrated = true;
  }
  if (const auto value = _readBool(store, kAutoOpeningKey + suffix)) {
    result.autoSkipOpening = *value;
    migrated = true;
  }
  if (const auto value = _readBool(store, kAutoEndingKey + suffix)) {
    result.autoSkipEnding = *value;
    migrated = true;
  }
  if (migrated) {
    requirePreferencesAlive(alive);
    QCoro::Task<void> saving = save(id, result);
    co_await std::move(saving);
  }
  co_return result;
}

QCoro::Task<void> VideoSkipSettingsService::save(std::optional<QString> videoId,
                                                 VideoSkipSettings settings) {
  const std::optional<QString> path = _fileFor(videoId);
  if (!path) {
    QCoro::Task<void> saving = saveDefaults(settings);
    co_await std::move(saving);
    co_return;
  }
  QCoro::Task<void> writing = writeQueued(_pendingWrites, *path, encode(settings));
  co_await std::move(writing);
}

QCoro::Task<void> VideoSkipSettingsService::saveDefaults(VideoSkipSettings settings) {
  const platform::AliveToken alive = preferencesAlive_;
  requirePreferencesAlive(alive);
  QCoro::Task<SharedPreferences> opening = SharedPreferences::getInstance(preferences_);
  SharedPreferences store = co_await std::move(opening);
  const auto check = [](bool written) {
    if (!written) throw platform::Error(kSkipSaveError);
  };
  QCoro::Task<bool> opening1 = store.setInt(kOpeningKey, settings.openingSeconds);
  check(co_await std::move(opening1));
  QCoro::Task<bool> ending = store.setInt(kEndingKey, settings.endingSeconds);
  check(co_await std::move(ending));
  QCoro::Task<bool> autoOpening = store.setBool(kAutoOpeningKey, settings.autoSkipOpening);
  check(co_await std::move(autoOpening));
  QCoro::Task<bool> autoEnding = store.setBool(kAutoEndingKey, settings.autoSkipEnding);
  check(co_await std::move(autoEnding));
}

QCoro::Task<void> VideoSkipSettingsService::writeQueued(std::shared_ptr<PendingWrites> pending,
                                                        QString path, QByteArray bytes) {
  platform::Completion<void> previous;
  const auto queued = pending->find(path);
  if (queued != pending->end()) {
    previous = queued->second;
  } else {
    previous.complete();
  }
  platform::Completion<void> mine;
  (*pending)[path] = mine;
  co_await previous;  // never fails: every write completes its entry
  std::exception_ptr failure;
  try {
    QCoro::Task<void> writing =
        platform::runOnWorker([path, bytes] { writeSkipFile(path, bytes); });
    co_await std::move(writing);
  } catch (...) {
    failure = std::current_exception();
  }
  const auto entry = pending->find(path);
  if (entry != pending->end() && entry->second == mine) pending->erase(entry);
  mine.complete();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vorn
