#pragma once

#include <QString>
#include <optional>

#include "app/crypto/sealed_message.h"
#include "app/services/api/api_client_context.h"
#include "app/services/api/request_envelope.h"
#include "platform/async/single_flight.h"
#include "platform/http/interceptor.h"

namespace vorn {

// The sealing stage of the window's shared API client.
//
// Every request but those to the plain paths travels as POST "/api/sync/push"
// whose body {"bundle"} carries the request (RequestEnvelope) sealed with the
// session keys, signed in "X-Req-Token"; the reply's bundle is opened with the
// keys the request was sealed with, so later stages and the caller see the
// plain reply with the outer HTTP status. Sealing and opening each run on a
// worker.
//
// When the service does not know the keys (401 with code 4002, 400 with
// 4003), or a sealed reply to a GET or HEAD cannot be opened, the keys are
// renewed (one renewal shared by the requests that need it, skipped when the
// keys changed since the request was sealed) and the request is sent once
// more. Sealing failures reach the caller as "KEY_MISMATCH" or "E012: …"; a
// sealed reply that cannot be opened as "E013: …". Console lines carry error
// kinds only, never keys or contents.
class EncryptionInterceptor : public platform::Interceptor {
 public:
  explicit EncryptionInterceptor(ApiClientContext context);

  QCoro::Task<platform::RequestOutcome> onRequest(platform::RequestOptions options) override;
  QCoro::Task<platform::ResponseOutcome> onResponse(platform::HttpResponse response) override;
  QCoro::Task<platform::ErrorOutcome> onError(platform::HttpError error) override;

  // The plain paths, sent as they are: each of them exactly, or followed by
  // "/" or "?"; and every path that begins with "/ws/".
  static bool isExcludedPath(const QString& path);
  // A request whose path is an absolute http(s) address goes to the client's
  // base URL with that address's path; its query parameters come first, then
  // the request's own (a name in both keeps its place and takes the
  // request's value).
  static void resolveAbsoluteUrl(platform::RequestOptions& options);
  // A reply without "bundle" whose "code" (number or integer text) is 4002
  // with status 401, or 4003 with status 400.
  static bool isKeyMismatch(const platform::HttpResponse& response);

 private:
  struct Shared {
    ApiClientContext context;
    platform::SingleFlight<void> renewal;
  };

  // Everything below keeps only the shared block in its frame, never `this`.
  static QCoro::Task<platform::RequestOptions> seal(std::shared_ptr<Shared> shared,
                                                    platform::RequestOptions options);
  static QCoro::Task<EncryptedPayload> encryptEnvelope(ApiClientContext context,
                                                       RequestEnvelope envelope);
  static QCoro::Task<void> openInPlace(ApiClientContext context, platform::HttpResponse& response);
  static QCoro::Task<std::optional<platform::HttpResponse>> recoverAndRetry(
      std::shared_ptr<Shared> shared, platform::RequestOptions failed, bool forced);
  static QCoro::Task<void> renewKeysIfNeeded(std::shared_ptr<Shared> shared,
                                             platform::RequestOptions failed);
  static QCoro::Task<void> renewKeys(ApiClientContext context);

  std::shared_ptr<Shared> shared_;
};

}  // namespace vorn
