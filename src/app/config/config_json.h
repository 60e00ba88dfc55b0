#pragma once

#include <QString>
#include "platform/core/json.h"

// Strict reading of the configuration document: every required member must
// be present with its type, else the whole document is rejected with a
// FormatError naming the member ("api_config.base_urls[0].weight").
namespace vorn::config_json {

using Json = vorn::Json;

const Json& requireObject(const Json& parent, const char* name, const QString& where);
const Json& requireArray(const Json& parent, const char* name, const QString& where);
QString requireString(const Json& parent, const char* name, const QString& where);
qint64 requireInteger(const Json& parent, const char* name, const QString& where);
bool requireBoolean(const Json& parent, const char* name, const QString& where);

// "where.name", or "name" at the top.
QString memberPath(const QString& where, const char* name);

}  // namespace vorn::config_json
