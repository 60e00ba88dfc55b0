#include "app/services/update/pc_app_meta_service.h"

#include <QString>

#include "app/config/api_config.h"
#include "app/utils/api_decryptor.h"
#include "platform/async/worker.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "platform/http/http_client.h"

namespace vorn {
namespace {

bool isZero(const Json& code) { return code.is_number() && code == 0; }

// A plain function, so that the worker's lambda never lives in a coroutine frame.
QCoro::Task<QString> openOnWorker(QString sealed, Json security) {
  return platform::runOnWorker([sealed = std::move(sealed), security = std::move(security)] {
    return ApiDecryptor::decrypt(sealed, security);
  });
}

std::optional<Json> parsedObject(const QString& text) {
  return PCAppMetaService::map(parseJson(text.toStdString()));
}

// What a reply holds: the plain document (or none), or a sealed text still to be opened.
struct ReadPayload {
  std::optional<Json> document;
  std::optional<QString> sealed;
};

// Plain code, kept out of the coroutine (GCC 12 mishandles some temporaries in coroutine frames).
ReadPayload readPayload(const Json& reply, PCAppMetaService::SealedWithoutText rule) {
  if (!reply.is_object() || !isZero(reply.value("code", Json()))) return {};
  const auto data = reply.find("data");
  const Json& payload = data != reply.end() && data->is_object() ? *data : reply;
  const auto encrypted = payload.find("encrypted");
  if (encrypted == payload.end() || *encrypted != true) return {payload, std::nullopt};
  const auto result = payload.find("result");
  if (result == payload.end() || !result->is_string()) {
    if (rule == PCAppMetaService::SealedWithoutText::none) return {};
    return {payload, std::nullopt};
  }
  return {std::nullopt, QString::fromStdString(result->get<std::string>())};
}

QCoro::Task<std::optional<Json>> readyDocument(std::optional<Json> document) {
  co_return std::optional<Json>(std::move(document));
}

QCoro::Task<std::optional<Json>> openSealed(QString sealed, std::string security) {
  QCoro::Task<QString> opening = openOnWorker(std::move(sealed), parseJson(security));
  const QString text = co_await std::move(opening);
  co_return parsedObject(text);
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
  ReadPayload read = readPayload(reply, rule);
  if (!read.sealed) return readyDocument(std::move(read.document));
  return openSealed(*read.sealed, security.dump());
}

QCoro::Task<std::optional<Json>> PCAppMetaService::fetch() const {
  // Everything used after the request is copied first: the service may be gone by then.
  platform::HttpClient& client = client_;
  const Json security = decryptionSettings();
  std::optional<Json> document;
  try {
    auto request = client.get(QString::fromUtf8(kPath));
    const platform::HttpResponse response = co_await std::move(request);
    auto opening = openReply(response.data, security, SealedWithoutText::payloadItself);
    document = co_await std::move(opening);
  } catch (...) {
    document.reset();
  }
  co_return std::optional<Json>(document);
}

}  // namespace vorn
