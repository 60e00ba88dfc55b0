#pragma once

#include <QString>
#include "platform/core/json.h"

namespace vorn {

// One "base_urls" entry of the configuration document.
struct ServerUrl {
  QString url;  // trimmed, an http or https address with a host and no user information

  // Requires "url" (text), "region" (text) and "weight" (integer); an address
  // that is not usable fails with FormatError "服务器地址无效".
  static ServerUrl fromJson(const vorn::Json& json, const QString& where);
};

}  // namespace vorn
