#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>

class QIODevice;

namespace vorn::platform {

// How PlainHttpClient::download hands the body over.
struct DownloadOptions {
  // Receives the body of a 2xx reply as it arrives (the body of any other accepted status stays
  // in the response). Must be open for writing and outlive the download.
  QIODevice* sink = nullptr;
  // The most body bytes accepted; negative = no limit.
  qint64 maxBytes = -1;
  // The longest pause between two chunks of the body; zero = no limit.
  std::chrono::milliseconds idleTimeout{0};
  // The longest wait from the start for the response head; zero = no limit.
  std::chrono::milliseconds headTimeout{0};
  // Called after each chunk with the bytes so far and the declared length (0 when unknown).
  std::function<void(qint64 received, qint64 total)> progress;
};

}  // namespace vorn::platform
