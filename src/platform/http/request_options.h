#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include "platform/core/json.h"
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/http/cancel_token.h"
#include "platform/http/http_headers.h"

namespace vorn::platform {

// How the body of a reply is handed over in HttpResponse::data.
enum class ResponseType {
  json,   // parsed JSON; a body that is not JSON is kept as its text (see HttpResponse)
  text,   // the body as text (UTF-8; malformed sequences become U+FFFD)
  bytes,  // only the raw bytes (HttpResponse::body); data stays null
};

// Query parameters in the order they are sent.
using QueryParameters = std::vector<std::pair<QString, QString>>;

// A request body: none, a JSON value (sent as its JSON text), a text (sent as UTF-8) or bytes.
using RequestBody = std::variant<std::monostate, vorn::Json, QString, QByteArray>;

// Everything about one request. It travels through the stages of the client (which may change
// it) and comes back in the response or error it ends in. Unset optional members take the
// client's base options when the request is sent.
struct RequestOptions {
  QString method = QStringLiteral("GET");
  // Joined with `path` unless `path` is an absolute http(s) address; empty = the client's.
  QString baseUrl;
  // A path relative to the base URL, or an absolute "http://" / "https://" address.
  QString path;
  QueryParameters query;
  HttpHeaders headers;
  // Values that travel with the request through every stage and are never sent.
  vorn::Json extra = vorn::Json::object();
  RequestBody body;
  ResponseType responseType = ResponseType::json;
  // Limits per phase; zero means no limit, unset means the client's.
  std::optional<std::chrono::milliseconds> connectTimeout;
  std::optional<std::chrono::milliseconds> sendTimeout;
  std::optional<std::chrono::milliseconds> receiveTimeout;
  // Which HTTP statuses are replies; the others fail as badResponse. Empty = the client's.
  std::function<bool(int)> validateStatus;
  bool followRedirects = true;
  std::optional<CancelToken> cancelToken;
  // The most body bytes the reply may carry: the transfer fails with ResponseTooLargeError as
  // soon as more arrive (or a larger length is declared). Negative means no limit, unset means
  // the client's. Read by HttpClient; PlainHttpClient takes its limit with each call.
  std::optional<qint64> maxBodyBytes;

  // The address the request goes to: base URL and path joined (one "/" between them), then the
  // query appended ("?" or "&" after a query already in the path). Invalid when a relative path
  // has no base URL or the result does not parse.
  QUrl url() const;
  // "name=value" pairs joined by "&", each side encoded with encodeQueryComponent().
  QString encodedQuery() const;
  bool isCancelled() const { return cancelToken && cancelToken->isCancelled(); }

  // Percent-encodes every UTF-8 byte except the unreserved characters A-Z a-z 0-9 - . _ ~ (upper
  // case hexadecimal; a space becomes %20).
  static QString encodeQueryComponent(const QString& text);
  // True when `path` is an absolute http(s) address, which the base URL does not apply to.
  static bool isAbsoluteUrl(const QString& path);
};

}  // namespace vorn::platform
