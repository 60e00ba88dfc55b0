#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

#include "platform/core/json_fwd.h"

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

class ApiConfig;
class ApiDecryptor;

// Reads the service's desktop metadata document ("/api/pc/meta": update offer, maintenance
// announcement, application description) through the window's shared client. Reading never
// fails: every failure gives none.
class PCAppMetaService {
 public:
  static inline const char* const kPath = "/api/pc/meta";

  // What an encrypted payload without a "result" text reads as.
  enum class SealedWithoutText { payloadItself, none };

  // All three must outlive the service.
  PCAppMetaService(platform::HttpClient& client, const ApiConfig& config,
                   const ApiDecryptor& decryptor);

  // The plain document, or none.
  QCoro::Task<std::optional<vorn::Json>> fetch() const;

  // An object as it is; anything else gives none.
  static std::optional<vorn::Json> map(const vorn::Json& value);

  // The settings an encrypted document is opened with right now (the configuration's, else
  // the build's).
  vorn::Json decryptionSettings() const;

  // The document in a reply {"code", "data"}: none unless "code" is 0; the payload is "data"
  // when that is an object, else the reply; an "encrypted" payload is opened on a worker.
  // Fails when the opening or its JSON fails.
  static QCoro::Task<std::optional<vorn::Json>> openReply(vorn::Json reply, vorn::Json security,
                                                          SealedWithoutText rule);

 private:
  platform::HttpClient& client_;
  const ApiConfig& config_;
  const ApiDecryptor& decryptor_;
};

}  // namespace vorn
