#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

namespace vorn {

class ApiService;
class AuthService;
struct DetailScreenState;

// What the comments of a detail page work with.
struct DetailCommentsInputs {
  ApiService* api = nullptr;
  AuthService* auth = nullptr;
  // The page's trimmed video id (it may change while a request runs).
  std::function<QString()> videoId;
  // Opens sign-in.
  std::function<QCoro::Task<void>()> onOpenLogin;
  // Moves the page's side panel to its discussion tab.
  std::function<void()> onShowDiscussionTab;
};

// The comments of a detail page: comment pages in threads, reply pages,
// popular comments, the reply target, posting and likes. Its state is the
// comment part of the page's DetailScreenState; the two composers' texts are
// held here. Every result is applied only while this controller lives, the
// page's video id is unchanged and the request's generation (and, for
// comment pages, its order) is still the newest.
class DetailCommentsController : public QObject {
  Q_OBJECT

 public:
  enum class Composer { main, reply };

  static constexpr int kPageSize = 20;
  static constexpr int kPopularCount = 8;
  static constexpr int kMaxCommentLength = 500;

  // `state` must outlive the controller.
  DetailCommentsController(DetailScreenState& state, DetailCommentsInputs inputs,
                           QObject* parent = nullptr);
  ~DetailCommentsController() override;

  const DetailScreenState& state() const { return state_; }
  bool isSignedIn() const;

  // The first page (refresh) or the next one.
  QCoro::Task<void> loadComments(bool refresh = true);
  QCoro::Task<void> loadMoreReplies(std::int64_t rootId);
  QCoro::Task<void> loadPopularComments(QString videoId);
  // Makes `root` (or `replyTo` under it) the target of the next post.
  void startReply(const Json& root, const std::optional<Json>& replyTo = std::nullopt);
  // "回复" on a root: the target, then its first reply page when it holds none.
  void replyToRoot(const Json& root);
  // The thread's expand link: all held replies, then the next reply page
  // unless every page is in.
  void expandReplies(const Json& root);
  void cancelReply();
  QCoro::Task<void> submitComment(Composer composer = Composer::main);
  // Likes or unlikes the root at `index` of the shown comments.
  QCoro::Task<void> toggleCommentLike(int index);
  // The discussion tab ordered by "hottest".
  void openPopularComments();
  // The order buttons: another order reloads the first page.
  void chooseSort(const QString& sort);

  // The side panel's discussion tab ("去讨论 ›").
  void showDiscussionTab() const {
    if (inputs_.onShowDiscussionTab) inputs_.onShowDiscussionTab();
  }
  QString videoId() const { return inputs_.videoId(); }

  QString draft(Composer composer) const;
  void setDraft(Composer composer, const QString& text);

 signals:
  // The state changed; the screen parts redraw.
  void changed();
  // A transient message for the page's snack bar.
  void messageRequested(const QString& text);
  // A composer's text was replaced by the controller (emptied after a post).
  void draftReplaced(vorn::DetailCommentsController::Composer composer);
  // A post succeeded: the composers give up the keyboard focus.
  void commentPosted();

 private:
  // Callers test `alive` first: a member called on a controller that is gone
  // is undefined even when it reads nothing.
  bool applies(const platform::AliveToken& alive, const QString& videoId) const;
  void requireSignIn(const QString& message);
  void clearReplyTarget();
  QString failureText(const std::exception_ptr& error) const;
  void notify() { emit changed(); }

  DetailScreenState& state_;
  DetailCommentsInputs inputs_;
  QString commentDraft_;
  QString replyDraft_;

  // Last member: its tokens end before anything else of the controller.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
