#pragma once

#include <QString>
#include "platform/core/json.h"
#include <utility>
#include <vector>

#include "platform/http/request_options.h"

namespace vorn {

// The plaintext of a sealed request: the request as the service is to see it.
// Its JSON form has the members "method", "path", "query", "headers", "body"
// in this order.
struct RequestEnvelope {
  QString method;  // upper case
  QString path;    // without host and query
  QString query;   // name=value pairs joined by "&", RFC 2396 escaped; "" without parameters
  std::vector<std::pair<QString, QString>> headers;  // the sealed headers the request carries
  QString body;                                      // "" without a body

  // The headers that travel inside the envelope, in this order.
  static const std::vector<QString>& sealedHeaderNames();

  // From a request in its current state. The body: none or JSON null gives
  // "", a text stays as it is, any other JSON value gives its JSON text. A
  // byte body cannot be carried in the text envelope and fails with
  // InvalidArgumentError. A body without a "Content-Type" header seals the
  // type the client would send it with.
  static RequestEnvelope fromRequest(const platform::RequestOptions& options);

  vorn::Json toJson() const;

  // Component escaping of RFC 2396: letters, digits and - _ . ! ~ * ' ( )
  // stay, every other character becomes %XX of its UTF-8 bytes (upper-case
  // hexadecimal); a space becomes %20.
  static QString escapeComponent(const QString& text);
  static QString encodeQuery(const platform::QueryParameters& query);
};

}  // namespace vorn
