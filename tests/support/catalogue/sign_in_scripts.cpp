#include "support/catalogue/sign_in_scripts.h"

#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn::testing::sign_in_scripts {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

void setQrLifetime(CatalogueRouter& router, std::optional<Json> expiresIn) {
  ServiceCatalogue* catalogue = &router.catalogue();
  router.setOverride("POST", kQrCreatePath, [catalogue, expiresIn](const RecordedRequest&) {
    const AccountStore::QrCode code = catalogue->accounts().createQrCode(QStringLiteral("test"));
    Json data = Json::object();
    data["qr_token"] = utf8(code.token);
    data["qr_content"] =
        utf8(catalogue->baseUrl() + QStringLiteral("/qr/confirm?qr_token=") + code.token);
    if (expiresIn) data["expires_in"] = *expiresIn;
    return api_reply::ok(data);
  });
}

void failQrStatus(CatalogueRouter& router, int httpStatus) {
  router.setOverride("GET", kQrStatusPath,
                     httpStatus == 0 ? FakeReply::dropped()
                                     : api_reply::failure(httpStatus, httpStatus,
                                                          QStringLiteral("服务器错误")));
}

void confirmQrWithoutToken(CatalogueRouter& router) {
  Json data = Json::object();
  data["status"] = "confirmed";
  router.setOverride("GET", kQrStatusPath, api_reply::ok(data));
}

void holdQrStatus(CatalogueRouter& router, std::chrono::milliseconds hold) {
  router.setDelay("GET", kQrStatusPath, hold);
}

void serveUndecodableCaptchas(CatalogueRouter& router, bool master, bool thumb) {
  ServiceCatalogue* catalogue = &router.catalogue();
  router.setOverride("GET", kCaptchaPath, [catalogue, master, thumb](const RecordedRequest&) {
    Json captcha = catalogue->captchas().issue();
    // Valid Base64 that is no picture, and text that is not Base64 at all.
    if (master) captcha["master_image"] = "data:image/png;base64,bm90IGFuIGltYWdl";
    if (thumb) captcha["thumb_image"] = "%%% not base64 %%%";
    return api_reply::ok(captcha);
  });
}

void failCaptchaFetch(CatalogueRouter& router, int httpStatus) {
  router.setOverride("GET", kCaptchaPath,
                     api_reply::failure(httpStatus, httpStatus, QStringLiteral("服务器错误")));
}

void clearSignInScripts(CatalogueRouter& router) {
  router.clearOverride("POST", kQrCreatePath);
  router.clearOverride("GET", kQrStatusPath);
  router.clearOverride("GET", kCaptchaPath);
  router.setDelay("GET", kQrStatusPath, std::chrono::milliseconds(0));
}

}  // namespace vorn::testing::sign_in_scripts
