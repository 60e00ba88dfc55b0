#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "app/models/rotate_captcha_model.h"
#include "app/features/detail/recommendations/recommendation_grid_geometry.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

namespace vorn {

class ApiService;
struct DetailScreenState;

// Judges a captcha answer and gives the value the captcha closes with.
using SearchCaptchaVerify =
    std::function<QCoro::Task<vorn::Json>(QString captchaId, int angle, vorn::Json track)>;
// Shows the search captcha as a modal dialog that a click beside it does not
// close; gives what `verify` gave for the accepted answer, or nothing when the
// user closed it.
using ActorWorksCaptchaPrompt = std::function<QCoro::Task<std::optional<vorn::Json>>(
    RotateCaptchaModel captcha, SearchCaptchaVerify verify)>;

struct DetailRelatedInputs {
  ApiService* api = nullptr;
  // The page's trimmed video id.
  std::function<QString()> videoId;
  // The window's search token: sent with every actor search, cleared when the
  // service asks for the captcha, set by a solved one. Outlives the page.
  std::optional<QString>* searchToken = nullptr;
  ActorWorksCaptchaPrompt captchaPrompt;
};

// The recommendations and an actor's works under the player: the loads, the
// tab actions and the grid's paging. Its state is the related part of the
// page's DetailScreenState.
class DetailRelatedController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRecommendationCount = 18;
  static constexpr int kActorPageSize = 28;

  // `state` must outlive the controller.
  DetailRelatedController(DetailScreenState& state, DetailRelatedInputs inputs,
                          QObject* parent = nullptr);
  ~DetailRelatedController() override;

  const DetailScreenState& state() const { return state_; }

  // The service's recommendations for the user, without the open video.
  QCoro::Task<void> loadRelatedVideos(QString videoId);
  // Selects an actor and loads the first page of works, or the next page.
  QCoro::Task<void> showActorWorks(QString actor, bool loadMore = false);
  // "为你推荐": back to the recommendations; a running actor load is dropped.
  void chooseRecommendations();
  // "重试" under an actor's failure.
  void retryActorWorks();

  // The list the grid shows and whether it is loading.
  const Json& shownVideos() const;
  bool shownListLoading() const;
  RecommendationGridGeometry geometry(double width, double height) const;
  // The arrows.
  void previousPage();
  void nextPage(const RecommendationGridGeometry& grid);

 signals:
  void changed();

 private:
  QCoro::Task<void> askForSearchToken(QString actor, bool loadMore, int generation);
  // Callers test `alive` first: a member called on a controller that is gone
  // is undefined even when it reads nothing.
  bool current(const platform::AliveToken& alive, int generation) const;
  void failActorWorks(const QString& message);
  void notify() { emit changed(); }

  DetailScreenState& state_;
  DetailRelatedInputs inputs_;

  // Last member: its tokens end before anything else of the controller.
  platform::LifetimeGuard lifetime_;
};

// Takes "search_token" from a verification reply; fails with "验证失败，请重试"
// when it is missing or empty.
QCoro::Task<vorn::Json> verifySearchCaptchaToken(ApiService* api, QString captchaId, int angle,
                                                 vorn::Json track);

}  // namespace vorn
