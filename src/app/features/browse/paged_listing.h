#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

#include "platform/async/alive_token.h"
#include "platform/async/generation.h"
#include "platform/core/json.h"

namespace vorn {

// The items of a list the service gives a page at a time. The first page
// replaces them, each next page is added at the end, and a new first load
// makes every answer still on its way stale. The owner asks the service and
// shows the state; this keeps the state.
class PagedListing {
 public:
  // What one answer of the service holds.
  struct Page {
    Json items = Json::array();
    bool hasMore = false;
  };
  using ReadPage = std::function<Page(const Json& answer)>;

  // How a load ended. stale: the owner is gone or a newer load began, so
  // nothing was changed and nothing may be shown.
  struct Outcome {
    enum class Kind { stale, failed, loaded };
    Kind kind = Kind::stale;
    std::exception_ptr failure;  // set when the request threw

    bool isStale() const { return kind == Kind::stale; }
    bool isFailed() const { return kind == Kind::failed; }
  };

  explicit PagedListing(ReadPage readPage) : readPage_(std::move(readPage)) {}

  const Json& items() const { return items_; }
  bool isLoading() const { return isLoading_; }
  bool isLoadingMore() const { return isLoadingMore_; }
  bool hasMore() const { return hasMore_; }
  // The last page taken in.
  int page() const { return page_; }
  // The page being asked for: the next one while it loads, else page().
  int requestedPage() const { return isLoadingMore_ ? page_ + 1 : page_; }
  bool canLoadMore() const { return !isLoading_ && !isLoadingMore_ && hasMore_; }

  // Drops every item and marks the first page as loading.
  platform::Generation::Token restart();
  // Takes the first page's answer. A failure leaves the list empty with
  // nothing more to load.
  QCoro::Task<Outcome> receiveFirst(platform::AliveToken alive, platform::Generation::Token token,
                                    QCoro::Task<Json> request);

  // Marks the next page as loading; the page to ask for is requestedPage().
  platform::Generation::Token beginNext();
  // Adds the next page's answer. After a failure the same page is asked for
  // again at the next trigger.
  QCoro::Task<Outcome> receiveNext(platform::AliveToken alive, platform::Generation::Token token,
                                   QCoro::Task<Json> request);

 private:
  enum class Which { first, next };
  QCoro::Task<Outcome> receive(platform::AliveToken alive, platform::Generation::Token token,
                               QCoro::Task<Json> request, Which which);

  ReadPage readPage_;
  Json items_ = Json::array();
  bool isLoading_ = false;
  bool isLoadingMore_ = false;
  bool hasMore_ = true;
  int page_ = 1;
  platform::Generation generation_;
};

}  // namespace vorn
