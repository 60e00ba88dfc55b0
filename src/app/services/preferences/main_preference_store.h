#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include "platform/core/json.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/async/completion.h"
#include "platform/storage/json_preference_file.h"

namespace vorn {

// The main window's preference store: one JSON object file of key -> value,
// owned by the main window alone, and its content in memory.
//
// A change applies to memory at once; writeChanges() then replaces the whole
// file (atomically, mode 0600) on a worker, so the window's thread never waits
// for the disk. Changes made while a write runs go to the disk together in
// the next write, which carries the newest content. When a write fails,
// memory goes back to the last completed write: the failed write's changes
// and those made after it started are dropped, and both writes' waiters fail.
// So memory is always the last completed write plus changes on their way.
//
// Values are of five kinds: text, boolean, integer, real number, or list of
// texts. Kinds are kept: a real written as 1.0 reads back as a real.
//
// Made with std::make_shared (writes keep the store alive while they run)
// and used on one thread, the main window's event loop.
class MainPreferenceStore : public std::enable_shared_from_this<MainPreferenceStore> {
 public:
  // Replaces the file's content with `content` on a worker thread; fails with
  // platform::Error. Tests give their own to count, hold or fail writes.
  using FileWriter = std::function<void(const QString& path, const vorn::Json& content)>;

  // Opens the store on the file: an absent file is an empty store. Fails with
  // Error naming the file when it cannot be read or is not a JSON object (the
  // start-up repair replaces such a file first). The writer defaults to
  // JsonPreferenceFile::write.
  explicit MainPreferenceStore(QString path, FileWriter writer = {});

  MainPreferenceStore(const MainPreferenceStore&) = delete;
  MainPreferenceStore& operator=(const MainPreferenceStore&) = delete;

  const QString& path() const { return file_.path(); }

  std::optional<vorn::Json> get(std::string_view key) const;
  // Every key with its value, in store order.
  vorn::Json snapshot() const;

  // Changes memory only. Fails with InvalidArgumentError "偏好值类型无效" for a
  // value of another kind (a list holding anything but texts included), or
  // for one JSON cannot hold; nothing changes then. `writeFailure` names what
  // a failed write of this change means to the caller (see
  // takeWriteFailureName).
  void set(const std::string& key, vorn::Json value, std::optional<QString> writeFailure = {});
  // Changes memory only; gives whether the key was there (removing an absent
  // key is no change, and names nothing).
  bool remove(std::string_view key, std::optional<QString> writeFailure = {});

  // The name given with the first named change since the last call, then
  // forgets it. An update action names its changes so that its failed write
  // fails it as its first named change would have failed on its own.
  std::optional<QString> takeWriteFailureName();
  // Counts the changes made in memory; tells whether an action changed anything.
  std::uint64_t changeCount() const { return changeCount_; }

  // The write that carries every change made so far: it completes once they
  // are on disk and fails with the write's Error. Starts that write on a
  // worker unless one runs; then it follows that one. When every change was
  // already taken by the running write, that one; done when all are written.
  platform::Completion<void> writeChanges();

  // Whether the value is of one of the five kinds the store holds.
  static bool isStorableValue(const vorn::Json& value);

 private:
  static QCoro::Task<void> writeLoop(std::shared_ptr<MainPreferenceStore> store);

  platform::JsonPreferenceFile file_;
  FileWriter writer_;
  // The content of the last completed write.
  std::shared_ptr<const vorn::Json> written_;
  std::optional<QString> writeFailureName_;
  // Whether memory changed since the last write took the content.
  bool unwritten_ = false;
  std::uint64_t changeCount_ = 0;
  // Settled by the write that takes the unwritten changes.
  platform::Completion<void> nextWrite_;
  // Settled by the write that runs; done when none runs.
  platform::Completion<void> runningWrite_;
  bool writing_ = false;
};

}  // namespace vorn
