#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include "platform/core/json.h"
#include <optional>
#include <utility>

#include "app/models/feedback_history_response.h"
#include "app/services/session/auth_session.h"
#include "app/services/api/unauthorized_notifier.h"
#include "app/services/session/vip_status_source.h"
#include "platform/async/completion.h"
#include "platform/async/lifetime_guard.h"
#include "platform/http/http_response.h"
#include "platform/http/request_options.h"

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

class ApiConfig;
class AuthService;
class DiagnosticLogService;
class EncryptionService;

// The filters and page size of a keyword search (ApiService::search).
struct ApiSearchOptions {
  QStringList typeIds;
  QStringList years;
  QStringList areas;
  QString sort = QStringLiteral("relevance");
  int limit = 20;
};

// The window's single entry to the service's HTTP API: configures the
// window's shared HTTP client from the remote configuration and gives it its
// three stages, in this order: the core stage (ApiCoreInterceptor: headers,
// owner check, 401 handling with the token refresh), the sealing stage
// (EncryptionInterceptor) and the retry stage (RetryInterceptor). Every
// request of the window goes through that client (httpClient()). One per
// window.
class ApiService : public VipStatusSource {
 public:
  using Json = vorn::Json;
  using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

  struct Dependencies {
    // The window's shared client; must outlive this service.
    platform::HttpClient* client = nullptr;
    // These must outlive this service too.
    ApiConfig* config = nullptr;
    EncryptionService* encryption = nullptr;
    AuthService* auth = nullptr;
    DiagnosticLogService* log = nullptr;
    // "X-App-Signature": the token the service issued to the application
    // (BuildSettings::appSignature()).
    QString appSignature;
    // The waits of the token refresh and of the retry stage; empty:
    // platform::delay.
    Delay delay;
  };

  static const QString kAppPackage;
  // "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Vorn-Desktop/" + version name.
  static QString userAgent();

  explicit ApiService(Dependencies dependencies);
  ~ApiService() override;
  ApiService(const ApiService&) = delete;
  ApiService& operator=(const ApiService&) = delete;

  // Returns at once when initialised. Otherwise loads the configuration and
  // chooses a server (ApiConfig::initialize, whose failure reaches the caller
  // and leaves this uninitialised), then configures the shared client: base
  // URL, the document's time-out for connecting, sending and receiving,
  // "User-Agent", the status test and the stages (replacing earlier ones).
  QCoro::Task<void> init();
  // Forgets the configuration and the server; until the next init() every
  // request fails in the request stage with "网络服务尚未初始化". The client
  // keeps its settings and stages.
  void reset();
  bool isInitialized() const { return initialized_; }

  platform::HttpClient& httpClient() const { return *dependencies_.client; }

  // The action after a 401 reply cleared the credentials: set by the entry
  // routine and, in the player window, by its screen while shown.
  UnauthorizedNotifier& onUnauthorized() { return unauthorized_; }
  // Runs the action unless it runs already (then the call is dropped).
  QCoro::Task<void> notifyUnauthorized() { return unauthorized_.notify(); }

  // The shared client's status test: every status below 500, and 4005.
  static bool acceptsStatus(int status);

  // ---- Content and browsing (api_service_content.cpp) -------------------
  // Each call sends one request (at most two) through the shared client and
  // reads the reply shape {"code", "msg", "data"} in its own way: calls for
  // what the user asked for fail with a user text, calls that fill part of a
  // page give an empty result, the search calls give the refusal map
  // {"error", "msg"}.

  using SearchOptions = ApiSearchOptions;

  // The detail map of a video; fails with a user text chosen by the reply's code.
  QCoro::Task<Json> fetchVideoDetail(qint64 videoId);
  // 200/0: the reply's "data" (any kind); any other reply: the refusal map.
  QCoro::Task<Json> search(QString keyword, int page, std::optional<QString> searchToken,
                           SearchOptions options = {});
  QCoro::Task<Json> searchActors(QString actor, int page, std::optional<QString> searchToken);
  // A list of suggestion maps; empty on any failure or for a blank keyword.
  QCoro::Task<Json> fetchSearchSuggestions(QString keyword);
  QCoro::Task<Json> fetchSearchHot();
  QCoro::Task<Json> fetchCategories();
  QCoro::Task<Json> fetchVideosByCategoryRaw(platform::QueryParameters query);
  QCoro::Task<Json> fetchLatestVod();
  // {"list", "has_more"} of one page of a board ("day", "week", "month").
  QCoro::Task<Json> fetchRankingResult(QString board, std::optional<qint64> categoryId, int page);
  // The list of page 1; empty on any failure.
  QCoro::Task<Json> fetchRanking(QString board, std::optional<qint64> categoryId = std::nullopt);
  QCoro::Task<std::optional<Json>> fetchSchedule();
  QCoro::Task<Json> fetchTvLive();
  QCoro::Task<std::optional<Json>> fetchRecommendForYou(int pageSize, int page = 1);
  QCoro::Task<std::optional<Json>> fetchRenrenHomepage();
  QCoro::Task<Json> fetchGuestConfig();
  // The built-in guest rules, a new map each time.
  static Json defaultGuestConfig();
  // Comment calls give the reply's "data" map (see commentResponseData).
  QCoro::Task<Json> fetchComments(QString videoId, QString sort, int page = 1, int limit = 20);
  QCoro::Task<Json> fetchCommentReplies(qint64 commentId, int page);
  QCoro::Task<Json> createComment(QString content, std::optional<qint64> parentId,
                                  std::optional<qint64> replyToCommentId, QString videoId);
  QCoro::Task<void> toggleCommentLike(qint64 commentId, bool likedNow);
  // The plain reply with its raw bytes, for the danmaku loader.
  QCoro::Task<platform::HttpResponse> fetchDanmaku(QString videoUrl);
  // The comment reply check: "code" 0 gives "data" (an empty map when it is no
  // map); another code fails with the first message found; a body that is no
  // map fails with "评论服务响应格式错误".
  static Json commentResponseData(const Json& body);

  // ---- Account, synchronisation and service (api_service_account.cpp) ---
  // Synchronisation calls carry their owner (the current session when none
  // is given): once it is no longer current the request is cancelled before
  // it is sent. Writes give true exactly when the reply's "code" is 0 and
  // false for everything else, failures included.

  QCoro::Task<Json> getRotateCaptcha();
  QCoro::Task<Json> verifySearchCaptcha(int angle, QString captchaId, Json track);
  QCoro::Task<Json> fetchVipStatus() override;
  // The list "items" of one page (100 entries).
  QCoro::Task<Json> fetchWatchHistory(int page, std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<bool> addWatchHistory(Json entry, std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<bool> deleteWatchHistoryItem(QString videoId,
                                           std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<bool> clearWatchHistory(std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<Json> fetchFavorites(int page = 1, bool includeDeleted = false,
                                   std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<bool> uploadFavorites(Json items, std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<bool> addFavorite(Json favorite, std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<bool> removeFavorite(QString videoId, QString operationId, QString removedAt,
                                   std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<std::optional<Json>> fetchWatchStatistics(
      std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<bool> syncWatchStatistics(qint64 totalWatchSeconds, QStringList videoIds,
                                        std::optional<AuthSession> owner = std::nullopt);
  QCoro::Task<std::optional<FeedbackHistoryResponse>> getFeedbackHistory(int page);

  // ---- Play-URL resolution (api_service_parse_url.cpp) ------------------
  // {"url", "referer": "", "headers" (when the service sent a map)} for an
  // episode address and its source code; fails with VideoParseException.
  // Calls for the same pair while one runs share its result.
  QCoro::Task<Json> parseVideoUrl(QString url, std::optional<QString> sourceCode);

 private:
  void configureApiClient();

  Dependencies dependencies_;
  bool initialized_ = false;
  UnauthorizedNotifier unauthorized_;
  // Play-URL resolutions in flight.
  // Keyed by the source code (none is a value of its own) and the address;
  // shared with the resolutions, which outlive the service when it goes first.
  using ParseUrlKey = std::pair<std::optional<QString>, QString>;
  using ParseUrlFlights = std::map<ParseUrlKey, platform::Completion<Json>>;
  std::shared_ptr<ParseUrlFlights> parseUrlInflight_ = std::make_shared<ParseUrlFlights>();

  // Last member: its tokens end before anything else of the service.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
