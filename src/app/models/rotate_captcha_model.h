#pragma once

#include <QString>
#include "platform/core/json.h"

namespace vorn {

// A rotate-image captcha as the server sends it. The images are Base64 texts.
struct RotateCaptchaModel {
  QString id;
  QString masterImage;
  QString thumbImage;

  // "id", "master_image" and "thumb_image", each a text or null (null and
  // absent give the empty text). A value of another kind, or a value that is
  // not a map, fails with FormatError.
  static RotateCaptchaModel fromJson(const vorn::Json& map);
};

}  // namespace vorn
