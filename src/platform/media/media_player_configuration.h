#pragma once

#include <QString>

namespace vorn::platform {

// How an engine player is created.
struct MediaPlayerConfiguration {
  // "gpu": the picture is drawn through a video surface; "null": no picture.
  QString videoOutput = QStringLiteral("gpu");
  // Empty: the system's default audio output; "null" plays without sound.
  QString audioOutput;
  // Demuxer buffer, both ahead of and behind the playback position.
  qint64 bufferBytes = 32LL * 1024 * 1024;
  // Threads the video decoder may use; 0 lets the decoder pick one per core
  // and one more, each holding frames of its own.
  int decoderThreads = 0;
  // Lowest level of the engine's log lines that reach the debug console:
  // "no", "fatal", "error", "warn", "info", "v", "debug", "trace".
  QString logLevel = QStringLiteral("warn");
};

}  // namespace vorn::platform
