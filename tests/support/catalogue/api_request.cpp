#include "support/catalogue/api_request.h"

#include <algorithm>

#include "support/catalogue/account_store.h"
#include "support/catalogue/json_values.h"

namespace vorn::testing {

qint64 ApiRequest::userId() const { return user ? user->id : 0; }

qint64 ApiRequest::queryInt(const QString& name, qint64 fallback, qint64 minimum,
                            qint64 maximum) const {
  const std::optional<qint64> value = json_values::integer(query(name));
  return std::clamp(value.value_or(fallback), minimum, maximum);
}

std::optional<vorn::Json> ApiRequest::body() const {
  return json_values::objectBody(http.body);
}

std::optional<qint64> ApiRequest::paramInt(int index) const {
  if (index < 0 || index >= params.size()) return std::nullopt;
  return json_values::integer(params.at(index));
}

}  // namespace vorn::testing
