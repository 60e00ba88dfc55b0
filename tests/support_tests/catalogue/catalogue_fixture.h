#pragma once

#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include "platform/core/json.h"

#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn::testing {

// The demo catalogue behind a router, called directly (no HTTP), as the
// sealed transport will call it.
class CatalogueTest : public ::testing::Test {
 protected:
  using Json = vorn::Json;

  struct Result {
    int status = 0;
    Json body;
    QByteArray raw;
    QList<std::pair<QByteArray, QByteArray>> headers;

    int code() const { return body.is_object() ? body.value("code", -1) : -1; }
    const Json& data() const { return body.at("data"); }
    QString msg() const { return QString::fromStdString(body.value("msg", std::string())); }
  };

  static inline const QString kBase = QStringLiteral("http://127.0.0.1:18999");

  CatalogueTest() : catalogue_(ServiceCatalogue::demo(kBase)), router_(*catalogue_) {}

  ServiceCatalogue& catalogue() { return *catalogue_; }
  CatalogueRouter& router() { return router_; }

  Result call(const QByteArray& method, const QString& pathAndQuery, const Json& body = nullptr,
              const QString& token = {},
              const QList<std::pair<QByteArray, QByteArray>>& extraHeaders = {}) {
    const QUrl url(kBase + pathAndQuery);
    QList<std::pair<QByteArray, QByteArray>> headers = extraHeaders;
    if (!token.isEmpty()) headers.append({"Authorization", "Bearer " + token.toUtf8()});
    QByteArray bytes;
    if (!body.is_null()) {
      bytes = QByteArray::fromStdString(body.dump());
      headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    }
    const FakeReply reply =
        router_.handle(method, url.path(QUrl::FullyDecoded),
                       QUrlQuery(url.query(QUrl::FullyEncoded)), headers, bytes);
    Result result;
    result.status = reply.status;
    result.raw = reply.body;
    result.headers = reply.headers;
    result.body = Json::parse(reply.body.constBegin(), reply.body.constEnd(), nullptr, false);
    return result;
  }

  // Signs in and gives the access token.
  QString signIn(const QString& name = QStringLiteral("demo"),
                 const QString& password = QStringLiteral("demo123456")) {
    const Result result = call("POST", "/api/auth/login",
                               Json{{"name", name.toStdString()},
                                    {"password", password.toStdString()},
                                    {"device_type", "desktop"},
                                    {"device_id", "test-device"}});
    EXPECT_EQ(result.code(), 0) << result.raw.toStdString();
    if (result.code() != 0) return {};
    return QString::fromStdString(result.data().value("access_token", std::string()));
  }

 private:
  std::unique_ptr<ServiceCatalogue> catalogue_;
  CatalogueRouter router_;
};

}  // namespace vorn::testing
