#include "app/config/config_json.h"

#include <limits>

#include "platform/core/errors.h"

namespace vorn::config_json {
namespace {

const Json& requireMember(const Json& parent, const char* name, const QString& where,
                          bool (Json::*test)() const noexcept, const char* kind) {
  const auto found = parent.find(name);
  if (found == parent.end()) {
    throw platform::FormatError(
        QStringLiteral("Configuration member \"%1\" is missing").arg(memberPath(where, name)));
  }
  if (!((*found).*test)()) {
    throw platform::FormatError(QStringLiteral("Configuration member \"%1\" must be %2")
                                    .arg(memberPath(where, name), QLatin1String(kind)));
  }
  return *found;
}

}  // namespace

QString memberPath(const QString& where, const char* name) {
  return where.isEmpty() ? QLatin1String(name) : where + QLatin1Char('.') + QLatin1String(name);
}

const Json& requireObject(const Json& parent, const char* name, const QString& where) {
  return requireMember(parent, name, where, &Json::is_object, "an object");
}

const Json& requireArray(const Json& parent, const char* name, const QString& where) {
  return requireMember(parent, name, where, &Json::is_array, "an array");
}

QString requireString(const Json& parent, const char* name, const QString& where) {
  return QString::fromStdString(
      requireMember(parent, name, where, &Json::is_string, "a text").get<std::string>());
}

qint64 requireInteger(const Json& parent, const char* name, const QString& where) {
  const Json& value = requireMember(parent, name, where, &Json::is_number_integer, "an integer");
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
    throw platform::FormatError(
        QStringLiteral("Configuration member \"%1\" is out of range").arg(memberPath(where, name)));
  }
  return value.get<qint64>();
}

bool requireBoolean(const Json& parent, const char* name, const QString& where) {
  return requireMember(parent, name, where, &Json::is_boolean, "a boolean").get<bool>();
}

}  // namespace vorn::config_json
