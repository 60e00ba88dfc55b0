#include "platform/http/http_headers.h"

#include <algorithm>

namespace vorn::platform {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries) {
  for (const auto& [name, value] : entries) set(name, value);
}

void HttpHeaders::set(const QString& name, const QString& value) {
  auto first = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& entry) { return sameName(entry.first, name); });
  if (first == entries_.end()) {
    entries_.emplace_back(name, value);
    return;
  }
  first->second = value;
  entries_.erase(std::remove_if(std::next(first), entries_.end(),
                                [&](const Entry& entry) { return sameName(entry.first, name); }),
                 entries_.end());
}

void HttpHeaders::add(const QString& name, const QString& value) {
  entries_.emplace_back(name, value);
}

void HttpHeaders::remove(const QString& name) {
  std::erase_if(entries_, [&](const Entry& entry) { return sameName(entry.first, name); });
}

bool HttpHeaders::contains(const QString& name) const { return value(name).has_value(); }

std::optional<QString> HttpHeaders::value(const QString& name) const {
  for (const auto& [entryName, entryValue] : entries_) {
    if (sameName(entryName, name)) return entryValue;
  }
  return std::nullopt;
}

QStringList HttpHeaders::values(const QString& name) const {
  QStringList found;
  for (const auto& [entryName, entryValue] : entries_) {
    if (sameName(entryName, name)) found.append(entryValue);
  }
  return found;
}

}  // namespace vorn::platform
