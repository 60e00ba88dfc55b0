#include "app/features/browse/paged_listing.h"

#include <optional>

namespace vorn {

platform::Generation::Token PagedListing::restart() {
  isLoading_ = true;
  isLoadingMore_ = false;
  page_ = 1;
  hasMore_ = true;
  items_ = Json::array();
  return generation_.next();
}

QCoro::Task<PagedListing::Outcome> PagedListing::receiveFirst(platform::AliveToken alive,
                                                              platform::Generation::Token token,
                                                              QCoro::Task<Json> request) {
  return receive(std::move(alive), token, std::move(request), Which::first);
}

platform::Generation::Token PagedListing::beginNext() {
  isLoadingMore_ = true;
  return generation_.current();
}

QCoro::Task<PagedListing::Outcome> PagedListing::receiveNext(platform::AliveToken alive,
                                                             platform::Generation::Token token,
                                                             QCoro::Task<Json> request) {
  return receive(std::move(alive), token, std::move(request), Which::next);
}

QCoro::Task<PagedListing::Outcome> PagedListing::receive(platform::AliveToken alive,
                                                         platform::Generation::Token token,
                                                         QCoro::Task<Json> request, Which which) {
  std::optional<Json> answer;
  std::exception_ptr failure;
  try {
    answer = co_await platform::whileAlive(alive, std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  // Past a stale wait the listing may be gone with its owner: touch nothing.
  if (!alive || !generation_.isCurrent(token)) co_return Outcome{};
  const bool first = which == Which::first;
  (first ? isLoading_ : isLoadingMore_) = false;
  if (failure || !answer) {
    if (first) hasMore_ = false;
    co_return Outcome{Outcome::Kind::failed, failure};
  }
  Page page = readPage_(*answer);
  if (first) {
    items_ = std::move(page.items);
  } else {
    for (Json& item : page.items) items_.push_back(std::move(item));
    ++page_;
  }
  hasMore_ = page.hasMore;
  co_return Outcome{Outcome::Kind::loaded, nullptr};
}

}  // namespace vorn
