#include "app/models/pc_update_info.h"

#include <cmath>
#include <limits>

#include "app/config/api_config.h"
#include "app/utils/json_text.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

const Json* updateMember(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

qint64 truncated(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.2e18;  // inside the 64-bit range
  if (value >= kLimit) return std::numeric_limits<qint64>::max();
  if (value <= -kLimit) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(std::trunc(value));
}

std::optional<QUrl> webAddress(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  try {
    return ApiConfig::requireHttps(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

QString updateFieldText(const Json* value) {
  if (value == nullptr) return {};
  return jsonTextForm(*value).value_or(QString()).trimmed();
}

qint64 updateFieldInteger(const Json* value) {
  if (value == nullptr || value->is_null()) return 0;
  if (value->is_number_integer()) {
    if (value->is_number_unsigned()) {
      const auto number = value->get<std::uint64_t>();
      return number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
                 ? std::numeric_limits<qint64>::max()
                 : static_cast<qint64>(number);
    }
    return value->get<qint64>();
  }
  if (value->is_number()) return truncated(value->get<double>());
  bool ok = false;
  const qint64 parsed = updateFieldText(value).toLongLong(&ok, 10);
  return ok ? parsed : 0;
}

PCUpdateInfo PCUpdateInfo::fromJson(const Json& update) {
  PCUpdateInfo info;
  info.version = updateFieldText(updateMember(update, "version"));
  info.versionCode = updateFieldInteger(updateMember(update, "version_code"));
  info.description = updateFieldText(updateMember(update, "description"));
  info.downloadUrl = updateFieldText(updateMember(update, "download_url"));
  const Json* force = updateMember(update, "is_force_update");
  info.forceUpdate = force != nullptr && force->is_boolean() && force->get<bool>();
  info.websiteUrl = updateFieldText(updateMember(update, "website_url"));
  info.fileSizeBytes = updateFieldInteger(updateMember(update, "file_size_bytes"));
  return info;
}

std::optional<QUrl> PCUpdateInfo::downloadUri() const { return webAddress(downloadUrl); }

std::optional<QUrl> PCUpdateInfo::websiteUri() const { return webAddress(websiteUrl); }

}  // namespace vorn
