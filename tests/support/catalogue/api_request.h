#pragma once

#include <QString>
#include <QStringList>
#include "platform/core/json.h"
#include <optional>

#include "support/recorded_request.h"

namespace vorn::testing {

struct Account;

// One request as an endpoint sees it: the HTTP request, the values the
// route's pattern captured and the signed-in account, when a valid token
// came with it.
struct ApiRequest {
  const RecordedRequest& http;
  QStringList params;
  Account* user = nullptr;

  qint64 userId() const;
  QString query(const QString& name) const { return http.queryValue(name); }
  bool hasQuery(const QString& name) const { return http.query.hasQueryItem(name); }
  // A whole number from the query, `fallback` when absent or unreadable,
  // kept within [minimum, maximum].
  qint64 queryInt(const QString& name, qint64 fallback, qint64 minimum, qint64 maximum) const;
  // The body as a JSON object; none when it is not one.
  std::optional<vorn::Json> body() const;
  // A captured value as a whole number; none when it is not one.
  std::optional<qint64> paramInt(int index) const;
};

}  // namespace vorn::testing
