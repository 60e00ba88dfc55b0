#include "app/models/rotate_captcha_model.h"

#include <string>

#include "platform/core/errors.h"

namespace vorn {

using Json = vorn::Json;

namespace {

QString textField(const Json& map, const char* key) {
  const auto found = map.find(key);
  if (found == map.end() || found->is_null()) return {};
  if (!found->is_string()) {
    throw platform::FormatError(std::string("captcha field \"") + key + "\" is " +
                                found->type_name() + ", not a text");
  }
  return QString::fromStdString(found->get<std::string>());
}

}  // namespace

RotateCaptchaModel RotateCaptchaModel::fromJson(const Json& map) {
  if (!map.is_object()) throw platform::FormatError("captcha data is not a map");
  return {textField(map, "id"), textField(map, "master_image"), textField(map, "thumb_image")};
}

}  // namespace vorn
