#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>

#include "platform/http/http_headers.h"

class QIODevice;

namespace vorn::platform {

// How PlainHttpClient::download hands the body over.
struct DownloadOptions {
  // Receives the body of a 2xx reply as it arrives (the body of any other status stays in the
  // response, cut at maxOtherBodyBytes). Must be open for writing and outlive the download. A
  // sink that writes later (bytesToWrite()) holds the reading back while it is far behind and
  // resumes it with bytesWritten().
  QIODevice* sink = nullptr;
  // With a sink: the most bytes kept of the body of a reply that is not 2xx; the reply ends
  // there, its status and headers as they came.
  qint64 maxOtherBodyBytes = 64 * 1024;
  // Called with the status and headers as soon as the reply's head arrives; what it throws
  // fails the download before any byte of the body is taken.
  std::function<void(int status, const HttpHeaders& headers)> onHead;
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
