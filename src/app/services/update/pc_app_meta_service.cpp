#include "app/services/update/pc_app_meta_service.h"

#include <QString>

#include "app/config/api_config.h"
#include "app/utils/api_decryptor.h"
#include "platform/async/worker.h"
#include "platform/core/json.h"
#include "platform/http/http_client.h"

namespace vorn {
namespace {

bool isZero(const Json& code) { return code.is_number() && code == 0; }

Json parseObjectText(const QString& text) {
  return Json::parse(text.toStdString());
}

}  // namespace

PCAppMetaService::PCAppMetaService(platform::HttpClient& client, const ApiConfig& config,
                                   const ApiDecryptor& decryptor)
    : client_(client), config_(config), decryptor_(decryptor) {}

std::optional<Json> PCAppMetaService::map(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  return value;
}

Json PCAppMetaService::decryptionSettings() const {
  auto security = config_.security();
  return security ? std::move(*security) : decryptor_.defaults();
}

QCoro::Task<std::optional<Json>> PCAppMetaService::openReply(Json reply, Json security,
                                                             SealedWithoutText rule) {
  const auto body = map(reply);
  if (!body || !isZero(body->value("code", Json()))) co_return std::nullopt;
  const auto data = body->find("data");
  Json payload = data != body->end() && data->is_object() ? *data : *body;
  const auto encrypted = payload.find("encrypted");
  if (encrypted == payload.end() || *encrypted != true) co_return payload;
  const auto result = payload.find("result");
  if (result == payload.end() || !result->is_string()) {
    if (rule == SealedWithoutText::none) co_return std::nullopt;
    co_return payload;
  }
  const QString sealed = QString::fromStdString(result->get<std::string>());
  const auto open = [sealed, security] {
    return parseObjectText(ApiDecryptor::decrypt(sealed, security));
  };
  const Json document = co_await platform::runOnWorker(open);
  co_return map(document);
}

QCoro::Task<std::optional<Json>> PCAppMetaService::fetch() const {
  // Everything used after the request is copied first: the service may be gone by then.
  platform::HttpClient& client = client_;
  Json security = decryptionSettings();
  try {
    const platform::HttpResponse response = co_await client.get(QString::fromUtf8(kPath));
    co_return co_await openReply(response.data, std::move(security),
                                 SealedWithoutText::payloadItself);
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace vorn
