#include "support/catalogue/service_catalogue.h"

#include <QFile>
#include <stdexcept>

#include "support/catalogue/catalogue_copies.h"
#include "support/catalogue/json_values.h"

namespace vorn::testing {

ServiceCatalogue::ServiceCatalogue(QString baseUrl) : baseUrl_(std::move(baseUrl)) {
  while (baseUrl_.endsWith(QLatin1Char('/'))) baseUrl_.chop(1);
}

void ServiceCatalogue::load(Json document, int copies) {
  if (!document.is_object()) throw std::runtime_error("catalogue: the document must be an object");
  catalogue_copies::multiply(document, copies);
  json_values::expandBase(document, baseUrl_);
  accounts_.load(document.value("users", Json()));
  content_.load(document, baseUrl_);
  danmaku_.load(document.value("danmaku", Json()), document.value("videos", Json::array()));
  comments_.load(document.value("comments", Json()));
  messages_.load(document.value("notifications", Json()), document.value("inbox", Json()),
                 document.value("feedback", Json()));
  loadSyncData(document.value("sync", Json::array()));

  guestConfig_ = document.value("guest_config", Json::object());
  appMeta_ = document.value("app_meta", Json::object());
  metaEncrypted_ = appMeta_.value("encrypted", false) == true;
  appMeta_.erase("encrypted");
  customPages_ = document.value("custom_pages", Json::array());
  pages_ = document.value("pages", Json::object());
  defaultAvatars_ = document.value("default_avatars", Json::array());
  searchCaptchaAfter_ =
      int(json_values::integerOr(document.value("search", Json::object()), "captcha_after", 0));
  registrationCaptcha_ =
      document.value("registration", Json::object()).value("captcha_required", true) == true;
}

void ServiceCatalogue::loadSyncData(const Json& users) {
  if (!users.is_array()) throw std::runtime_error("catalogue: \"sync\" must be a list");
  for (const Json& data : users) {
    const QString name = json_values::text(data, "user");
    const Account* account = accounts_.accountByName(name);
    if (!account) {
      throw std::runtime_error("catalogue: sync data for the unknown user " +
                               json_values::utf8(name));
    }
    sync_.seed(account->id, data);
  }
}

void ServiceCatalogue::loadFile(const QString& path, int copies) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("catalogue: cannot read " + json_values::utf8(path));
  }
  const QByteArray bytes = file.readAll();
  Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
  if (document.is_discarded()) {
    throw std::runtime_error("catalogue: " + json_values::utf8(path) + " is not JSON");
  }
  load(std::move(document), copies);
}

QString ServiceCatalogue::demoDataFile() { return QStringLiteral(VORN_DEMO_CATALOGUE_FILE); }

std::unique_ptr<ServiceCatalogue> ServiceCatalogue::demo(const QString& baseUrl, int copies) {
  auto catalogue = std::make_unique<ServiceCatalogue>(baseUrl);
  catalogue->loadFile(demoDataFile(), copies);
  return catalogue;
}

}  // namespace vorn::testing
