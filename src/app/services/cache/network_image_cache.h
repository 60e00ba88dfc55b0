#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

#include "platform/http/image_source.h"

namespace vorn {

// The window's in-memory cache of network images (posters, avatars, banners).
// Each address is fetched once while the cache keeps it: what it keeps is the
// body as downloaded, and beside it the picture decoded for the box it was
// last asked for. A box the picture was not decoded for is decoded again from
// the kept body (no request), so a resize, another text size or another
// screen's scale never fetches again. Callers asking for an address that is
// being fetched share that fetch; callers asking for the same box share its
// decode. Bodies are decoded on a worker one after another, so only one is
// ever held at full size, and only while it is decoded. Least recently used
// addresses are dropped past the byte budget, which counts the kept bodies
// and the decoded pictures; an address that alone would exceed it is not
// kept. One per window.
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
  // The cached image of the address for the box, without fetching or
  // decoding; null when absent or decoded for another box.
  QImage cached(const QString& url, QSize devicePixels) const override;
  // Drops every kept address; fetches running now keep nothing either.
  void clear();
  // The bytes held: kept bodies and decoded pictures.
  qint64 cachedBytes() const;
  // The bytes of the decoded pictures alone.
  qint64 pictureBytes() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vorn
