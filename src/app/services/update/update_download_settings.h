#pragma once

#include <QtGlobal>
#include <chrono>

namespace vorn {

// Limits of an update download and of the package it yields.
struct UpdateDownloadSettings {
  std::chrono::milliseconds connectTimeout{30'000};
  std::chrono::milliseconds receiveTimeout{1'200'000};
  // The longest pause between two chunks of the body.
  std::chrono::milliseconds chunkPause{30'000};
  qint64 maxPackageBytes = qint64{1} << 30;
  qint64 minPackageBytes = 64 * 1024;
  int maxRedirects = 5;
};

}  // namespace vorn
