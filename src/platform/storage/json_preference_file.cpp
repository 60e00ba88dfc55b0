#include "platform/storage/json_preference_file.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <utility>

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

}  // namespace

JsonPreferenceFile::JsonPreferenceFile(QString path) : path_(std::move(path)) {}

PreferenceFileLoad JsonPreferenceFile::load() {
  using State = PreferenceFileLoad::State;
  PreferenceFileLoad result;

  if (!QFileInfo::exists(path_)) {
    values_ = Json::object();
    result.state = State::Missing;
    return result;
  }

  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) {
    result.state = State::Unreadable;
    result.detail = file.errorString();
    return result;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    result.state = State::Unreadable;
    result.detail = file.errorString();
    return result;
  }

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
