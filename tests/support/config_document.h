#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include "platform/core/json.h"

#include "support/service_settings.h"

// The service side of the remote configuration document: its default content
// and its two encrypted forms.
namespace vorn::testing::config_document {

enum class Encoding {
  // Base64 of AES-256-CBC/PKCS7 under the configuration key and iv.
  base64,
  // Base64 of what `openssl enc -aes-256-cbc -salt -md md5` writes, with the
  // key's 64 lower-case hex digits as the password.
  salted,
};

// A document whose "api_config" lists the given base URLs, in order, with
// the request settings the client starts with (5000 ms, 1 retry, 1000 ms).
vorn::Json makeDocument(const QStringList& baseUrls);

// One "base_urls" entry.
vorn::Json serverEntry(const QString& url);

// A request time-out far beyond any test's run (an hour), for tests that hold
// replies back: a held request then ends when the test opens its gate, never
// at the time-out inside one of the test's waits.
inline constexpr int kHeldRequestTimeoutMs = 3'600'000;
// Sets the document's request time-out ("api_config"/"request"/"timeout_ms").
void setRequestTimeout(vorn::Json& document, int timeoutMs);

QByteArray encrypt(const ServiceSettings& settings, const QByteArray& plaintext, Encoding encoding);
// Opens either form; throws service_crypto::CryptoError when it cannot.
QByteArray decrypt(const ServiceSettings& settings, const QByteArray& text);

}  // namespace vorn::testing::config_document
