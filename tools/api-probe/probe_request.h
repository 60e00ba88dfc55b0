#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "platform/http/request_options.h"

namespace vorn::probe {

// The one request the probe sends, from its command line: METHOD PATH
// [JSON-BODY]. The part of PATH after "?" becomes the request's query
// parameters, so the sealing stage carries them inside the envelope like any
// other query.
class ProbeRequest {
 public:
  // Fails with platform::InvalidArgumentError: an empty method or one with
  // characters other than letters, a path that does not begin with "/", a
  // body that is not JSON.
  static platform::RequestOptions parse(const QString& method, const QString& pathAndQuery,
                                        const std::optional<QString>& jsonBody);

  // "a=1&b=%E5%A4%A9": the pairs in order, each side percent-decoded as
  // UTF-8. "+" stays a plus sign (the client encodes a space as %20); a pair
  // without "=" has an empty value; empty pairs ("a=1&&b=2") are skipped.
  static platform::QueryParameters decodeQuery(QStringView query);
};

}  // namespace vorn::probe
