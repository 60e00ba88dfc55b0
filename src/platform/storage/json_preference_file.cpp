#include "platform/storage/json_preference_file.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "platform/core/errors.h"
#include "platform/core/json_parse.h"
#include "platform/storage/atomic_file.h"

namespace vorn::platform {
namespace {

using Json = vorn::Json;

bool isValidUtf8(const std::string& text) { return QByteArrayView(text).isValidUtf8(); }

// Whether the value writes out as JSON that reads back as the same value.
// nlohmann writes a NaN or an infinity as null and refuses invalid UTF-8 only
// when the whole file is dumped, so both are caught here.
bool survivesJson(const Json& value) {
  switch (value.type()) {
    case Json::value_t::number_float:
      return std::isfinite(value.get<double>());
    case Json::value_t::string:
      return isValidUtf8(value.get_ref<const std::string&>());
    case Json::value_t::array:
      for (const Json& element : value) {
        if (!survivesJson(element)) return false;
      }
      return true;
    case Json::value_t::object:
      for (const auto& [key, member] : value.items()) {
        if (!isValidUtf8(key) || !survivesJson(member)) return false;
      }
      return true;
    case Json::value_t::discarded:
      return false;
    default:
      return true;
  }
}

// The store's bytes, or why there are none: State::Loaded stands for "read".
struct StoreBytes {
  PreferenceFileLoad::State state = PreferenceFileLoad::State::Loaded;
  QString detail;
  QByteArray bytes;
};

StoreBytes notAStore(QString detail) {
  return {PreferenceFileLoad::State::NotAStore, std::move(detail), {}};
}

StoreBytes unreadable(QString detail) {
  return {PreferenceFileLoad::State::Unreadable, std::move(detail), {}};
}

QString tooLargeText(qint64 size) {
  return QStringLiteral("the file holds %1 bytes, more than a store may (%2)")
      .arg(size)
      .arg(kMaxPreferenceFileBytes);
}

// Reads an open regular file to its end, in steps, and stops one byte past
// the limit: a file that grows while it is read is not followed for ever.
StoreBytes readOpenFile(QFile& file, qint64 expected) {
  constexpr qint64 kStep = qint64(1) << 20;
  StoreBytes read;
  read.bytes.reserve(static_cast<qsizetype>(std::min(expected, kMaxPreferenceFileBytes) + kStep));
  for (;;) {
    const qint64 room = kMaxPreferenceFileBytes + 1 - read.bytes.size();
    if (room <= 0) return notAStore(tooLargeText(read.bytes.size()));
    const qsizetype at = read.bytes.size();
    read.bytes.resize(at + static_cast<qsizetype>(std::min(room, kStep)));
    const qint64 got = file.read(read.bytes.data() + at, read.bytes.size() - at);
    if (got < 0) return unreadable(file.errorString());
    read.bytes.resize(at + static_cast<qsizetype>(got));
    if (got == 0) return read;
  }
}

#ifdef Q_OS_WIN

StoreBytes readStoreBytes(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {PreferenceFileLoad::State::Missing, {}, {}};
  if (!info.isFile()) return notAStore(QStringLiteral("not a regular file"));
  if (info.size() > kMaxPreferenceFileBytes) return notAStore(tooLargeText(info.size()));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return unreadable(file.errorString());
  return readOpenFile(file, info.size());
}

#else

bool isStoreSized(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_size <= kMaxPreferenceFileBytes;
}

QString notAStoreText(const struct stat& info) {
  return S_ISREG(info.st_mode) ? tooLargeText(info.st_size) : QStringLiteral("not a regular file");
}

// Looked at before it is opened (a socket cannot be opened, a pipe would wait
// for a writer), and opened without waiting, then looked at again: what was
// opened is the regular file that was checked, not one put in its place.
StoreBytes readStoreBytes(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::stat(name.constData(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {PreferenceFileLoad::State::Missing, {}, {}};
    return unreadable(qt_error_string(errno));
  }
  if (!isStoreSized(info)) return notAStore(notAStoreText(info));
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return unreadable(qt_error_string(errno));
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return unreadable(file.errorString());
  }
  if (::fstat(fd, &info) != 0) return unreadable(qt_error_string(errno));
  if (!isStoreSized(info)) return notAStore(notAStoreText(info));
  return readOpenFile(file, info.st_size);
}

#endif

}  // namespace

JsonPreferenceFile::JsonPreferenceFile(QString path) : path_(std::move(path)) {}

PreferenceFileLoad JsonPreferenceFile::load() {
  using State = PreferenceFileLoad::State;
  PreferenceFileLoad result;

  StoreBytes read = readStoreBytes(path_);
  result.state = read.state;
  result.detail = std::move(read.detail);
  if (read.state == State::Missing) values_ = Json::object();
  if (read.state != State::Loaded) return result;
  QByteArray bytes = std::move(read.bytes);

  Json parsed;
  try {
    parsed = parseJson(byteView(bytes));
  } catch (const FormatError& error) {
    result.state = State::NotJson;
    result.detail = QString::fromUtf8(error.what());
    result.rawBytes = std::move(bytes);
    return result;
  }
  if (!parsed.is_object()) {
    result.state = State::NotObject;
    result.detail = QStringLiteral("the file holds a JSON %1, not an object")
                        .arg(QString::fromUtf8(parsed.type_name()));
    result.rawBytes = std::move(bytes);
    return result;
  }

  values_ = std::move(parsed);
  result.state = State::Loaded;
  return result;
}

std::optional<Json> JsonPreferenceFile::get(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return *found;
}

bool JsonPreferenceFile::contains(std::string_view key) const { return values_.contains(key); }

std::vector<std::string> JsonPreferenceFile::keys() const {
  std::vector<std::string> result;
  result.reserve(values_.size());
  for (const auto& [key, value] : values_.items()) result.push_back(key);
  return result;
}

Json JsonPreferenceFile::snapshot() const { return values_; }

void JsonPreferenceFile::set(const std::string& key, Json value) {
  if (!isValidUtf8(key)) {
    throw InvalidArgumentError("a preference key must be valid UTF-8");
  }
  if (!survivesJson(value)) {
    throw InvalidArgumentError("the value of preference \"" + key +
                               "\" holds invalid UTF-8 text or a real that is not finite");
  }
  values_[key] = std::move(value);
}

bool JsonPreferenceFile::remove(std::string_view key) {
  const auto found = values_.find(key);
  if (found == values_.end()) return false;
  values_.erase(found);
  return true;
}

void JsonPreferenceFile::replaceContent(Json content) {
  values_ = content.is_object() ? std::move(content) : Json::object();
}

void JsonPreferenceFile::write() const { write(path_, values_); }

void JsonPreferenceFile::write(const QString& path, const Json& content) {
  const std::string text = content.dump();
  replaceFileAtomically(path, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

void JsonPreferenceFile::moveToBackup(const QString& backupPath) const {
  renameWithoutReplacing(path_, backupPath);
}

}  // namespace vorn::platform
