#pragma once

#include <QList>
#include <QString>

#include "platform/async/completion.h"
#include "platform/media/media_tracks.h"

// Small pieces shared by the player component's source files.
namespace vorn::video_player_support {

// A completion that has already ended: for operations with nothing to wait for.
inline platform::Completion<void> finishedCompletion() {
  platform::Completion<void> done;
  done.complete();
  return done;
}

// A flag as its log field text.
inline QString flagText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The engine's own tracks of a list, without its "auto" and "no" entries.
inline QList<platform::MediaTrack> selectableTracks(const QList<platform::MediaTrack>& tracks) {
  QList<platform::MediaTrack> own;
  for (const auto& track : tracks) {
    if (track.id != QLatin1String("auto") && track.id != QLatin1String("no")) own.push_back(track);
  }
  return own;
}

}  // namespace vorn::video_player_support
