#pragma once

#include <QString>
#include "platform/core/json.h"
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/json_preference_file.h"

namespace vorn {

// The main window's preference store: one JSON object file of key -> value,
// owned by the main window alone. Each change is written through to the file
// at once (the whole file replaced atomically, mode 0600). A change whose
// write fails is undone in memory, so the content in memory is always that of
// the last completed write; re-reading the file would give nothing newer.
//
// Values are of five kinds: text, boolean, integer, real number, or list of
// texts. Kinds are kept: a real written as 1.0 reads back as a real.
class MainPreferenceStore {
 public:
  // Opens the store on the file: an absent file is an empty store. Fails with
  // Error naming the file when it cannot be read or is not a JSON object (the
  // start-up repair replaces such a file first).
  explicit MainPreferenceStore(QString path);

  MainPreferenceStore(const MainPreferenceStore&) = delete;
  MainPreferenceStore& operator=(const MainPreferenceStore&) = delete;

  const QString& path() const { return file_.path(); }

  std::optional<vorn::Json> get(std::string_view key) const;
  // Every key with its value, in store order.
  vorn::Json snapshot() const;

  // Fails with InvalidArgumentError "偏好值类型无效" for a value of another
  // kind (a list holding anything but texts included) and with StateError
  // "偏好保存失败" when the file cannot be written; nothing changes then.
  void set(const std::string& key, vorn::Json value);
  // Fails with StateError "偏好删除失败" when the file cannot be written;
  // nothing changes then. Removing an absent key writes nothing.
  void remove(std::string_view key);

  // Whether the value is of one of the five kinds the store holds.
  static bool isStorableValue(const vorn::Json& value);

 private:
  platform::JsonPreferenceFile file_;
};

}  // namespace vorn
