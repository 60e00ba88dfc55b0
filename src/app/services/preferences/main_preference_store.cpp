#include "app/services/preferences/main_preference_store.h"

#include <exception>
#include <utility>

#include "platform/async/worker.h"
#include "platform/core/errors.h"

namespace vorn {

using Json = vorn::Json;

namespace {

void writeFile(const QString& path, const Json& content) {
  platform::JsonPreferenceFile::write(path, content);
}

}  // namespace

MainPreferenceStore::MainPreferenceStore(QString path, FileWriter writer)
    : file_(std::move(path)), writer_(writer ? std::move(writer) : FileWriter(&writeFile)) {
  const platform::PreferenceFileLoad loaded = file_.load();
  if (loaded.corrupt()) {
    throw platform::Error(
        QStringLiteral("cannot open the preference store %1: %2").arg(file_.path(), loaded.detail));
  }
  written_ = std::make_shared<const Json>(file_.snapshot());
  runningWrite_.complete();
}

std::optional<Json> MainPreferenceStore::get(std::string_view key) const { return file_.get(key); }

Json MainPreferenceStore::snapshot() const { return file_.snapshot(); }

bool MainPreferenceStore::isStorableValue(const Json& value) {
  if (value.is_string() || value.is_boolean() || value.is_number()) return true;
  if (!value.is_array()) return false;
  for (const Json& element : value) {
    if (!element.is_string()) return false;
  }
  return true;
}

void MainPreferenceStore::set(const std::string& key, Json value,
                              std::optional<QString> writeFailure) {
  if (!isStorableValue(value)) throw platform::InvalidArgumentError("偏好值类型无效");
  // Refuses values JSON cannot hold (a non-finite real, text that is not UTF-8).
  file_.set(key, std::move(value));
  unwritten_ = true;
  ++changeCount_;
  if (!writeFailureName_) writeFailureName_ = std::move(writeFailure);
}

bool MainPreferenceStore::remove(std::string_view key, std::optional<QString> writeFailure) {
  if (!file_.remove(key)) return false;
  unwritten_ = true;
  ++changeCount_;
  if (!writeFailureName_) writeFailureName_ = std::move(writeFailure);
  return true;
}

std::optional<QString> MainPreferenceStore::takeWriteFailureName() {
  return std::exchange(writeFailureName_, std::nullopt);
}

platform::Completion<void> MainPreferenceStore::writeChanges() {
  if (!unwritten_) return runningWrite_;
  const platform::Completion<void> carrier = nextWrite_;
  if (!writing_) {
    writing_ = true;
    // Runs until nothing is left to write; keeps the store alive meanwhile.
    writeLoop(shared_from_this());
  }
  return carrier;
}

QCoro::Task<void> MainPreferenceStore::writeLoop(std::shared_ptr<MainPreferenceStore> store) {
  while (store->unwritten_) {
    // The newest content, copied for the worker; changes made from now on
    // wait for the next round.
    auto content = std::make_shared<const Json>(store->file_.snapshot());
    store->unwritten_ = false;
    platform::Completion<void> done = std::exchange(store->nextWrite_, {});
    store->runningWrite_ = done;

    std::exception_ptr failure;
    try {
      auto write = [writer = store->writer_, path = store->path(), content] {
        writer(path, *content);
      };
      QCoro::Task<void> writing = platform::runOnWorker(std::move(write));
      co_await writing;
      store->written_ = std::move(content);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // Back to the disk's content; the changes that were to follow go too.
      store->file_.replaceContent(*store->written_);
      store->unwritten_ = false;
      platform::Completion<void> following = std::exchange(store->nextWrite_, {});
      done.fail(failure);
      following.fail(failure);
    } else {
      // Waiters may change the store again; the loop then takes those changes.
      done.complete();
    }
  }
  store->writing_ = false;
}

}  // namespace vorn
