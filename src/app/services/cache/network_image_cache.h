#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

#include "platform/http/image_source.h"

namespace vorn {

// The window's in-memory cache of network images (posters, avatars, banners),
// each decoded at the box it is shown in: an address and box is fetched once
// while its image stays in the cache; callers asking for one that is being
// fetched share that fetch. Bodies are decoded on a worker one after another,
// so only one is ever held at full size, and only while it is decoded. Least
// recently used images are dropped past the byte budget, which counts the
// bytes of the decoded images held. One per window.
class NetworkImageCache : public platform::ImageSource {
 public:
  static constexpr qint64 kDefaultBudgetBytes = 96LL * 1024 * 1024;
  static constexpr qint64 kMaxImageBytes = 16LL * 1024 * 1024;

  explicit NetworkImageCache(qint64 budgetBytes = kDefaultBudgetBytes);
  ~NetworkImageCache() override;

  NetworkImageCache(const NetworkImageCache&) = delete;
  NetworkImageCache& operator=(const NetworkImageCache&) = delete;

  // The image at the http(s) address for a box of `devicePixels` (empty: as
  // sent); fails with Error when it cannot be fetched or decoded, with
  // InvalidArgumentError for any other address.
  QCoro::Task<QImage> load(QString url, QSize devicePixels) override;
  // The cached image of the address and box, without fetching; null when
  // absent.
  QImage cached(const QString& url, QSize devicePixels) const override;
  void clear();
  qint64 cachedBytes() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vorn
