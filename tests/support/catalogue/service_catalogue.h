#pragma once

#include <QString>
#include <memory>
#include "platform/core/json.h"

#include "support/catalogue/account_store.h"
#include "support/catalogue/comment_store.h"
#include "support/catalogue/content_library.h"
#include "support/catalogue/danmaku_library.h"
#include "support/catalogue/message_store.h"
#include "support/catalogue/rotate_captcha_store.h"
#include "support/catalogue/service_clock.h"
#include "support/catalogue/service_events.h"
#include "support/catalogue/sync_store.h"

namespace vorn::testing {

// The service's whole state, in memory: the content library and danmaku,
// the accounts with their tokens, comments, synchronised data, messages and
// captchas, and the service's settings (guest rules, desktop metadata,
// custom pages). Loaded from a JSON data file in which "{base}" stands for
// the service's own address.
class ServiceCatalogue {
 public:
  using Json = vorn::Json;

  explicit ServiceCatalogue(QString baseUrl);
  ServiceCatalogue(const ServiceCatalogue&) = delete;
  ServiceCatalogue& operator=(const ServiceCatalogue&) = delete;

  // Throws std::runtime_error naming what is wrong. `copies` above 1 grows
  // the document's samples to a real service's scale first (see
  // catalogue_copies::multiply).
  void load(Json document, int copies = 1);
  void loadFile(const QString& path, int copies = 1);
  // The sample data of the demo service.
  static QString demoDataFile();
  static std::unique_ptr<ServiceCatalogue> demo(const QString& baseUrl, int copies = 1);

  const QString& baseUrl() const { return baseUrl_; }

  ServiceClock& clock() { return clock_; }
  ServiceEvents& events() { return events_; }
  ContentLibrary& content() { return content_; }
  DanmakuLibrary& danmaku() { return danmaku_; }
  AccountStore& accounts() { return accounts_; }
  CommentStore& comments() { return comments_; }
  SyncStore& sync() { return sync_; }
  MessageStore& messages() { return messages_; }
  RotateCaptchaStore& captchas() { return captchas_; }

  // Settings, open to change by tests.
  Json& guestConfig() { return guestConfig_; }
  // {"update", "maintenance", "description"}.
  Json& appMeta() { return appMeta_; }
  bool metaEncrypted() const { return metaEncrypted_; }
  void setMetaEncrypted(bool encrypted) { metaEncrypted_ = encrypted; }
  Json& customPages() { return customPages_; }
  // Page name → HTML, served at "/pages/<name>.html".
  Json& pages() { return pages_; }
  Json& defaultAvatars() { return defaultAvatars_; }
  // Searches without a search token before the service asks for the
  // captcha; 0 never asks.
  int searchCaptchaAfter() const { return searchCaptchaAfter_; }
  void setSearchCaptchaAfter(int searches) { searchCaptchaAfter_ = searches; }
  int unverifiedSearches() const { return unverifiedSearches_; }
  void countUnverifiedSearch() { ++unverifiedSearches_; }
  bool registrationNeedsCaptcha() const { return registrationCaptcha_; }
  void setRegistrationNeedsCaptcha(bool needed) { registrationCaptcha_ = needed; }

 private:
  // {"user": name, "history", "favorites", "statistics"} per user.
  void loadSyncData(const Json& users);

  QString baseUrl_;
  ServiceClock clock_;
  ServiceEvents events_;
  ContentLibrary content_;
  DanmakuLibrary danmaku_{content_};
  AccountStore accounts_{clock_};
  CommentStore comments_{accounts_, clock_};
  SyncStore sync_{clock_, events_};
  MessageStore messages_{clock_, events_};
  RotateCaptchaStore captchas_{clock_};
  Json guestConfig_ = Json::object();
  Json appMeta_ = Json::object();
  Json customPages_ = Json::array();
  Json pages_ = Json::object();
  Json defaultAvatars_ = Json::array();
  bool metaEncrypted_ = false;
  int searchCaptchaAfter_ = 0;
  int unverifiedSearches_ = 0;
  bool registrationCaptcha_ = true;
};

}  // namespace vorn::testing
