#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

#include "platform/folders/standard_folders.h"

namespace vorn {

// Keeps a downloaded start-up image in "vorn-splash" of the application-support folder and
// refreshes it with conditional requests. Never fails: failures give the cached image or none.
class DynamicSplashService {
 public:
  static constexpr std::chrono::milliseconds kRequestLimit{15'000};

  explicit DynamicSplashService(platform::StandardFolders folders);

  // The cached image of exactly this address, or none.
  QCoro::Task<std::optional<QByteArray>> readCached(QString url) const;
  // The freshest image to be had: a new one, else the cached one, else none.
  QCoro::Task<std::optional<QByteArray>> refresh(QString url) const;

 private:
  QString applicationSupport_;
};

}  // namespace vorn
