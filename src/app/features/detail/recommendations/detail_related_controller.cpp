#include "app/features/detail/recommendations/detail_related_controller.h"

#include <exception>

#include "app/features/detail/detail_screen_state.h"
#include "app/services/api/api_service.h"
#include "app/utils/json_text.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"

namespace vorn {

namespace detail_related_controller {

const Json* relatedMember(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &*found;
}

Json relatedMapElements(const Json* list) {
  Json result = Json::array();
  if (list == nullptr || !list->is_array()) return result;
  for (const Json& element : *list) {
    if (element.is_object()) result.push_back(element);
  }
  return result;
}

// "vod_id", else "id", as text.
QString relatedVideoId(const Json& video) {
  const Json* id = relatedMember(video, "vod_id");
  if (id == nullptr || id->is_null()) id = relatedMember(video, "id");
  return id ? jsonTextForm(*id).value_or(QString()) : QString();
}

bool isCaptchaRefusal(const Json& error) {
  return error.is_number() && error.get<double>() == 4001;
}

// The works list of an actor-search result, or null when there is none.
const Json* worksList(const Json& result) {
  if (!result.is_object()) return &result;
  for (const char* key : {"list", "items", "videos", "data"}) {
    const Json* value = relatedMember(result, key);
    if (value == nullptr || value->is_null()) continue;
    return value->is_object() ? relatedMember(*value, "list") : value;
  }
  return nullptr;
}

}  // namespace detail_related_controller

using namespace detail_related_controller;

DetailRelatedController::DetailRelatedController(DetailScreenState& state,
                                                 DetailRelatedInputs inputs, QObject* parent)
    : QObject(parent), state_(state), inputs_(std::move(inputs)) {}

DetailRelatedController::~DetailRelatedController() = default;

bool DetailRelatedController::current(const platform::AliveToken& alive, int generation) const {
  return alive && generation == state_.actorWorksGeneration;
}

QCoro::Task<void> DetailRelatedController::loadRelatedVideos(QString videoId) {
  if (videoId.isEmpty()) co_return;
  const int generation = ++state_.relatedVideosGeneration;
  state_.isLoadingRelated = true;
  notify();

  const platform::AliveToken alive = lifetime_.token();
  std::optional<Json> data;
  bool failed = false;
  try {
    data = co_await inputs_.api->fetchRecommendForYou(kRecommendationCount);
  } catch (...) {
    failed = true;
  }
  if (!alive || inputs_.videoId() != videoId || generation != state_.relatedVideosGeneration) {
    co_return;
  }
  if (!failed) {
    Json shown = Json::array();
    const Json* list = data ? relatedMember(*data, "list") : nullptr;
    for (Json& video : relatedMapElements(list)) {
      if (relatedVideoId(video) != videoId) shown.push_back(std::move(video));
    }
    state_.relatedVideos = std::move(shown);
  }
  state_.isLoadingRelated = false;
  notify();
}

void DetailRelatedController::failActorWorks(const QString& message) {
  state_.isLoadingActorWorks = false;
  state_.actorWorksError = message;
  notify();
}

QCoro::Task<void> DetailRelatedController::showActorWorks(QString actor, bool loadMore) {
  if (state_.isLoadingActorWorks) co_return;
  if (loadMore && !state_.actorWorksHasMore) co_return;
  const int generation = ++state_.actorWorksGeneration;
  const int page = loadMore ? state_.actorWorksPage : 1;
  state_.selectedActor = actor;
  if (!loadMore) {
    state_.recommendationPage = 0;
    state_.actorWorks = state_.actorWorksCache.value(actor, Json::array());
  }
  state_.isLoadingActorWorks = true;
  state_.actorWorksError.reset();
  notify();

  const platform::AliveToken alive = lifetime_.token();
  try {
    const std::optional<QString> token = inputs_.searchToken ? *inputs_.searchToken : std::nullopt;
    QCoro::Task<Json> search = inputs_.api->searchActors(actor, page, token);
    const Json result = co_await std::move(search);
    if (!alive || !current(alive, generation)) co_return;
    if (const Json* error = relatedMember(result, "error")) {
      if (isCaptchaRefusal(*error)) {
        QCoro::Task<void> ask = askForSearchToken(actor, loadMore, generation);
        co_await std::move(ask);
        co_return;
      }
      const Json* message = relatedMember(result, "msg");
      const QString text = message ? jsonTextForm(*message).value_or(QString()) : QString();
      failActorWorks(text.isEmpty() ? QStringLiteral("加载失败，请重试") : text);
      co_return;
    }
    const Json* list = worksList(result);
    if (list == nullptr || !list->is_array()) throw platform::FormatError("no works list");
    const Json works = relatedMapElements(list);
    Json joined = loadMore ? state_.actorWorks : Json::array();
    for (const Json& video : works) joined.push_back(video);
    state_.actorWorks = joined;
    state_.actorWorksCache.insert(actor, joined);
    state_.actorWorksPage = page + 1;
    state_.actorWorksHasMore = static_cast<int>(works.size()) >= kActorPageSize;
    state_.isLoadingActorWorks = false;
    notify();
  } catch (...) {
    if (alive && current(alive, generation)) failActorWorks(QStringLiteral("加载失败，请重试"));
  }
}

QCoro::Task<void> DetailRelatedController::askForSearchToken(QString actor, bool loadMore,
                                                             int generation) {
  if (inputs_.searchToken) inputs_.searchToken->reset();
  failActorWorks(QStringLiteral("需要搜索验证"));

  const platform::AliveToken alive = lifetime_.token();
  QCoro::Task<Json> fetch = inputs_.api->getRotateCaptcha();
  const Json captchaData = co_await std::move(fetch);
  if (!alive || !current(alive, generation) || !inputs_.captchaPrompt) co_return;
  ApiService* api = inputs_.api;
  SearchCaptchaVerify verify = [api](QString captchaId, int angle, Json track) {
    return verifySearchCaptchaToken(api, std::move(captchaId), angle, std::move(track));
  };
  QCoro::Task<std::optional<Json>> prompt =
      inputs_.captchaPrompt(RotateCaptchaModel::fromJson(captchaData), std::move(verify));
  const std::optional<Json> answer = co_await std::move(prompt);
  if (!current(alive, generation) || !answer || !answer->is_string()) co_return;
  const QString token = QString::fromStdString(answer->get<std::string>());
  if (token.isEmpty()) co_return;
  if (inputs_.searchToken) *inputs_.searchToken = token;
  QCoro::Task<void> again = showActorWorks(actor, loadMore);
  co_await std::move(again);
}

void DetailRelatedController::chooseRecommendations() {
  ++state_.actorWorksGeneration;
  state_.selectedActor.reset();
  state_.actorWorks = Json::array();
  state_.actorWorksError.reset();
  state_.isLoadingActorWorks = false;
  state_.recommendationPage = 0;
  notify();
}

void DetailRelatedController::retryActorWorks() {
  if (!state_.selectedActor || state_.isLoadingActorWorks) return;
  // Works already shown continue with the next page; when no further page
  // exists (a failed reload of a known actor) the first page is asked again,
  // since a next-page load would refuse to run.
  const bool loadMore = !state_.actorWorks.empty() && state_.actorWorksHasMore;
  platform::fireAndForget(showActorWorks(*state_.selectedActor, loadMore),
                          QStringLiteral("actor works"));
}

const Json& DetailRelatedController::shownVideos() const {
  return state_.selectedActor ? state_.actorWorks : state_.relatedVideos;
}

bool DetailRelatedController::shownListLoading() const {
  return state_.selectedActor ? state_.isLoadingActorWorks : state_.isLoadingRelated;
}

RecommendationGridGeometry DetailRelatedController::geometry(double width, double height) const {
  RecommendationGridInput input;
  input.width = width;
  input.height = height;
  input.listLength = static_cast<int>(shownVideos().size());
  input.requestedPage = state_.recommendationPage;
  input.actorMode = state_.selectedActor.has_value();
  input.actorHasMore = state_.actorWorksHasMore;
  return recommendationGridGeometry(input);
}

void DetailRelatedController::previousPage() {
  --state_.recommendationPage;
  notify();
}

void DetailRelatedController::nextPage(const RecommendationGridGeometry& grid) {
  const bool atEnd = grid.offset + grid.cardsOnPage >= static_cast<int>(state_.actorWorks.size());
  if (state_.selectedActor && atEnd && state_.actorWorksHasMore) {
    platform::fireAndForget(showActorWorks(*state_.selectedActor, true),
                            QStringLiteral("actor works"));
    return;
  }
  ++state_.recommendationPage;
  notify();
}

QCoro::Task<Json> verifySearchCaptchaToken(ApiService* api, QString captchaId, int angle,
                                           Json track) {
  QCoro::Task<Json> verify = api->verifySearchCaptcha(angle, std::move(captchaId), std::move(track));
  const Json result = co_await std::move(verify);
  const Json* token = relatedMember(result, "search_token");
  const QString text = token ? jsonTextForm(*token).value_or(QString()) : QString();
  if (text.isEmpty()) throw platform::Error("验证失败，请重试");
  co_return Json(text.toStdString());
}

}  // namespace vorn
