#pragma once

#include <QString>
#include "platform/core/json.h"
#include <optional>

#include "app/services/session/auth_session.h"
#include "platform/http/request_options.h"

// The values that travel with a request of the shared API client
// (RequestOptions::extra) and what the stages read from them. Values are JSON,
// so the parts of a request kept for a later re-send (query, headers, body)
// are stored in a JSON form and read back with the functions below.
namespace vorn::request_values {

// The signed-in session the request belongs to: {"account", "sessionId"}.
inline constexpr const char* kAuthOwner = "_auth_owner";
inline constexpr const char* kSuppressUnauthorized = "_suppress_unauthorized";
inline constexpr const char* kIsRefreshRequest = "_is_refresh_request";
inline constexpr const char* kAuthRefreshId = "_auth_refresh_id";
inline constexpr const char* kAuthRetry = "_auth_retry";
inline constexpr const char* kRetryCount = "retryCount";

// Kept by the sealing stage: the request as it was before sealing.
inline constexpr const char* kOriginalMethod = "_enc_original_method";
inline constexpr const char* kOriginalPath = "_enc_original_path";
inline constexpr const char* kOriginalQuery = "_enc_original_query";
inline constexpr const char* kOriginalData = "_enc_original_data";
inline constexpr const char* kOriginalHeaders = "_enc_original_headers";
inline constexpr const char* kEncRetryCount = "_enc_retry_count";
inline constexpr const char* kSessionAesKey = "_enc_session_aes_key";
inline constexpr const char* kSessionHmacKey = "_enc_session_hmac_key";

// The five keys a re-send drops before the request is sealed again.
inline constexpr const char* kSealingKeys[] = {kOriginalMethod, kOriginalPath, kOriginalQuery,
                                               kOriginalData, kOriginalHeaders};

// The path every sealed request is sent to.
inline const QString kSealedPath = QStringLiteral("/api/sync/push");

// Marks the request as acting for `owner`; the request stage cancels it once
// that session is no longer current.
// A request of `method` to `path` with `query`; everything else the client's.
platform::RequestOptions newRequest(const QString& method, const QString& path,
                                    platform::QueryParameters query = {});

void setOwner(platform::RequestOptions& options, const AuthSession& owner);
// The owner, when the request names one in the {"account", "sessionId"} form.
std::optional<AuthSession> ownerOf(const platform::RequestOptions& options);

// A boolean value; false when absent or of another kind.
bool flag(const platform::RequestOptions& options, const char* key);
// A text value; none when absent or of another kind.
std::optional<QString> text(const platform::RequestOptions& options, const char* key);
// An integer value; `fallback` when absent or of another kind.
qint64 integer(const platform::RequestOptions& options, const char* key, qint64 fallback = 0);

// Query pairs as [[name, value], ...], order and repeats kept.
vorn::Json queryToValue(const platform::QueryParameters& query);
platform::QueryParameters queryFromValue(const vorn::Json& value);
// Headers as {name: value, ...} in order.
vorn::Json headersToValue(const platform::HttpHeaders& headers);
platform::HttpHeaders headersFromValue(const vorn::Json& value);
// A body as null (none) or {"kind": "json" | "text" | "bytes", "value": ...}
// (bytes as standard Base64).
vorn::Json bodyToValue(const platform::RequestBody& body);
platform::RequestBody bodyFromValue(const vorn::Json& value);

// Texts in both "_enc_original_method" and "_enc_original_path".
bool holdsOriginal(const platform::RequestOptions& options);
// The method before sealing (upper case), else the request's own.
QString originalMethod(const platform::RequestOptions& options);
// The path before sealing, else the request's own.
QString originalPath(const platform::RequestOptions& options);
// A copy of the sealed request with the method, path, query, body and headers
// it had before sealing; its values, time-outs, status test, response type
// and cancellation are kept as they are.
platform::RequestOptions unsealed(const platform::RequestOptions& sealed);

// The access token the request was sent with: its "Authorization" header or,
// for a sealed request, the one kept in "_enc_original_headers"; trimmed, it
// must begin with "bearer " in any letter case, and the rest, trimmed and not
// empty, is the token.
std::optional<QString> requestAccessToken(const platform::RequestOptions& options);

// The "code" of a reply body: a whole number, or a text holding an integer;
// none when the body is not an object or has no such code.
std::optional<qint64> replyCode(const vorn::Json& body);

}  // namespace vorn::request_values
