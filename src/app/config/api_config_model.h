#pragma once

#include <QList>
#include <QString>
#include "platform/core/json.h"

#include "app/config/request_config.h"
#include "app/config/server_url.h"
#include "app/config/strategy.h"

namespace vorn {

// The "api_config" object of the configuration document.
struct ApiConfigModel {
  QList<ServerUrl> baseUrls;  // document order; may be empty (the caller rejects that)
  Strategy strategy;
  RequestConfig request;

  static ApiConfigModel fromJson(const vorn::Json& json, const QString& where);
};

}  // namespace vorn
