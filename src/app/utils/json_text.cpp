#include "app/utils/json_text.h"

namespace vorn {

std::optional<QString> jsonTextForm(const vorn::Json& value) {
  if (value.is_null() || value.is_discarded()) return std::nullopt;
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

}  // namespace vorn
