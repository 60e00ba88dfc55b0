#pragma once

#include <QByteArray>
#include <QString>
#include "platform/core/json.h"
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace vorn::platform {

// The largest store file read. Far above any real store (stores of 124 MB are
// in use), so that only something that is no store at all is refused.
inline constexpr qint64 kMaxPreferenceFileBytes = qint64(512) * 1024 * 1024;

// What JsonPreferenceFile::load found on disk.
struct PreferenceFileLoad {
  enum class State {
    Loaded,      // a JSON object; its members are now the store's content
    Missing,     // no file yet; the store is empty
    Unreadable,  // the file exists but could not be read (detail: the system's error text)
    NotJson,     // the bytes are not JSON (an empty file included)
    NotObject,   // JSON, but not an object
    NotAStore,   // not a regular file (after links: a folder, a device, a pipe, a socket),
                 // or larger than kMaxPreferenceFileBytes; nothing of it is read
  };

  State state = State::Missing;
  QString detail;       // why the file is corrupt; empty otherwise
  QByteArray rawBytes;  // the bytes read, kept for a backup (NotJson, NotObject)

  bool corrupt() const {
    return state != State::Loaded && state != State::Missing;
  }
};

// One JSON object file of key -> value. Values keep their JSON kind: a real
// written as 1.0 reads back as a real, integers stay integers, and member order
// is kept.
//
// The content lives in memory; set and remove change only the memory, write
// replaces the whole file atomically (a temporary file in the same folder,
// flushed to disk, renamed over the old one), with mode 0600. Not thread-safe:
// one owner uses it on one thread.
class JsonPreferenceFile {
 public:
  explicit JsonPreferenceFile(QString path);

  const QString& path() const { return path_; }

  // Reads the file. Loaded and Missing replace the content (Missing with an
  // empty store). On corruption the content is left as it was and the caller
  // decides what to do: repair with moveToBackup, or report. Only a regular
  // file (a link to one included) is opened, without waiting for a writer, so
  // a pipe or a device in the store's place never blocks or floods the reader.
  PreferenceFileLoad load();

  std::optional<vorn::Json> get(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::vector<std::string> keys() const;
  // A copy of the whole content, a JSON object in member order.
  vorn::Json snapshot() const;

  // Replaces the value of an existing key in place, or appends a new key.
  // Fails with InvalidArgumentError, changing nothing, when the key or a text
  // inside the value is not valid UTF-8 or a real inside the value is not
  // finite: JSON cannot hold either, and a file written with them would not
  // read back as written.
  void set(const std::string& key, vorn::Json value);
  // Gives whether the key was present.
  bool remove(std::string_view key);
  // Replaces the whole content with `content` (a JSON object), as it is: the
  // values are not checked again.
  void replaceContent(vorn::Json content);

  // Writes the content to the file, creating its folder when needed. Fails
  // with Error naming the file and the system's error text; the file on disk
  // is then the one from before the call.
  void write() const;
  // The same for content held elsewhere (safe on a worker for a copy that no
  // other thread changes meanwhile).
  static void write(const QString& path, const vorn::Json& content);

  // Renames the file to backupPath (same folder, so it stays a rename and
  // keeps its mode). Never replaces an existing file at backupPath. Fails with
  // Error naming both paths and the system's error text.
  void moveToBackup(const QString& backupPath) const;

 private:
  QString path_;
  vorn::Json values_ = vorn::Json::object();
};

}  // namespace vorn::platform
