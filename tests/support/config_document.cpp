#include "support/config_document.h"

#include "support/service_crypto.h"

namespace vorn::testing::config_document {

vorn::Json serverEntry(const QString& url) {
  return {{"url", url.toStdString()}, {"region", "local"}, {"weight", 100}};
}

vorn::Json makeDocument(const QStringList& baseUrls) {
  auto servers = vorn::Json::array();
  for (const QString& url : baseUrls) servers.push_back(serverEntry(url));
  return {
      {"version", "1.0.0"},
      {"version_code", 8},
      {"website_url", baseUrls.isEmpty() ? "" : baseUrls.first().toStdString()},
      {"api_config",
       {
           {"base_urls", servers},
           {"strategy",
            {{"mode", "failover"},
             {"fallback", "next"},
             {"auto_switch", true},
             {"health_check_interval_ms", 60000}}},
           {"request", {{"timeout_ms", 5000}, {"max_retries", 1}, {"retry_delay_ms", 1000}}},
       }},
  };
}

void setRequestTimeout(vorn::Json& document, int timeoutMs) {
  document["api_config"]["request"]["timeout_ms"] = timeoutMs;
}

QByteArray encrypt(const ServiceSettings& settings, const QByteArray& plaintext,
                   Encoding encoding) {
  const QByteArray raw =
      encoding == Encoding::salted
          ? service_crypto::opensslSaltedEncrypt(settings.saltedPassword(), plaintext)
          : service_crypto::aesCbcEncrypt(settings.configAesKey, settings.configAesIv, plaintext);
  return raw.toBase64();
}

QByteArray decrypt(const ServiceSettings& settings, const QByteArray& text) {
  const auto result =
      QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (!result) throw service_crypto::CryptoError("not Base64");
  const QByteArray& raw = result.decoded;
  if (raw.startsWith("Salted__")) {
    return service_crypto::opensslSaltedDecrypt(settings.saltedPassword(), raw);
  }
  return service_crypto::aesCbcDecrypt(settings.configAesKey, settings.configAesIv, raw);
}

}  // namespace vorn::testing::config_document
