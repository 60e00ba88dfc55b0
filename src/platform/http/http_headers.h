#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace vorn::platform {

// HTTP header fields in the order they were added. Names compare without regard to letter case;
// the spelling of the first entry of a name is kept.
class HttpHeaders {
 public:
  using Entry = std::pair<QString, QString>;

  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<Entry> entries);

  // Replaces every field of this name by one field with `value`, at the place of the first one
  // (or at the end when there was none).
  void set(const QString& name, const QString& value);
  // Adds a field even when one of the name exists (a response may repeat a field).
  void add(const QString& name, const QString& value);
  // Removes every field of this name.
  void remove(const QString& name);

  bool contains(const QString& name) const;
  // The first value of the name.
  std::optional<QString> value(const QString& name) const;
  QStringList values(const QString& name) const;

  const std::vector<Entry>& entries() const { return entries_; }
  bool isEmpty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  bool operator==(const HttpHeaders& other) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace vorn::platform
