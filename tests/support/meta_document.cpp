#include "support/meta_document.h"

#include "platform/core/json.h"
#include "support/service_crypto.h"

namespace vorn::testing::meta_document {
namespace {

constexpr int kMetaIterations = 5000;

}  // namespace

QString seal(const ServiceSettings& settings, const QByteArray& plaintext) {
  const QByteArray key = service_crypto::pbkdf2HmacSha256(
      settings.metaKeySeed, settings.metaKeySalt, kMetaIterations, 32);
  const QByteArray iv = service_crypto::pbkdf2HmacSha256(
      settings.metaKeySeed, settings.metaKeySalt + "_iv", kMetaIterations, 16);
  return QStringLiteral("enc:") +
         QString::fromLatin1(service_crypto::aesCbcEncrypt(key, iv, plaintext).toBase64());
}

FakeReply reply(const ServiceSettings& settings, const vorn::Json& document, bool encrypted) {
  vorn::Json data = document;
  if (encrypted) {
    data = vorn::Json::object();
    data["encrypted"] = true;
    data["result"] = seal(settings, QByteArray::fromStdString(document.dump())).toStdString();
  }
  vorn::Json body = vorn::Json::object();
  body["code"] = 0;
  body["msg"] = "ok";
  body["data"] = std::move(data);
  return FakeReply::json(body);
}

}  // namespace vorn::testing::meta_document
