#include "app/models/pc_announcement_config.h"

#include "app/utils/iso_date_time.h"
#include "app/utils/json_text.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

const Json* announcementMember(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Not trimmed: a title of spaces is shown as it came.
QString textOr(const Json& object, const char* key, const QString& fallback) {
  const Json* value = announcementMember(object, key);
  const QString text = value == nullptr ? QString() : jsonTextForm(*value).value_or(QString());
  return text.isEmpty() ? fallback : text;
}

bool isTrueMember(const Json& object, const char* key) {
  const Json* value = announcementMember(object, key);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

bool isFalse(const Json& object, const char* key) {
  const Json* value = announcementMember(object, key);
  return value != nullptr && value->is_boolean() && !value->get<bool>();
}

std::optional<QDateTime> timeOf(const Json& object, const char* key) {
  const Json* value = announcementMember(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  const QString text = QString::fromStdString(value->get<std::string>());
  if (text.isEmpty()) return std::nullopt;
  return parseIsoDateTime(text);
}

QStringList featuresOf(const Json& object) {
  QStringList features;
  const Json* value = announcementMember(object, "affected_features");
  if (value == nullptr || !value->is_array()) return features;
  for (const Json& element : *value) features.append(jsonTextForm(element).value_or(QString()));
  return features;
}

}  // namespace

PCAnnouncementConfig PCAnnouncementConfig::fromJson(const Json& maintenance) {
  PCAnnouncementConfig config;
  config.isMaintenance = isTrueMember(maintenance, "is_maintenance");
  config.title = textOr(maintenance, "title", kDefaultTitle);
  config.message = textOr(maintenance, "message", QString());
  config.startTime = timeOf(maintenance, "start_time");
  config.endTime = timeOf(maintenance, "end_time");
  config.maintenanceType = textOr(maintenance, "maintenance_type", kDefaultType);
  config.affectedFeatures = featuresOf(maintenance);
  config.allowDismiss = !isFalse(maintenance, "allow_dismiss");
  config.showCountdown = isTrueMember(maintenance, "show_countdown");
  config.buttonText = textOr(maintenance, "button_text", kDefaultButtonText);
  return config;
}

bool PCAnnouncementConfig::isInDisplayWindow(const QDateTime& now) const {
  if (startTime && now < *startTime) return false;
  if (endTime && !(now < *endTime)) return false;
  return true;
}

}  // namespace vorn
