#pragma once

#include <QString>
#include <QVariant>
#include <chrono>

#include "platform/media/media_tracks.h"
#include "platform/media/video_params.h"

// The engine's property values as the player reports them.
namespace vorn::platform::mpv_values {

// Seconds as the engine gives them; not finite or negative is zero.
std::chrono::microseconds secondsToMicroseconds(double seconds);
// The "track-list" property: its video, audio and subtitle tracks.
MediaTracks tracksFrom(const QVariant& trackList);
// The "video-params" property; what it lacks stays unset.
VideoParams videoParamsFrom(const QVariant& value);
// The "vid", "aid" or "sid" property: a track number, "auto" or "no".
QString trackIdFrom(const QVariant& value);
// A track id the application asks for: a number, "auto" or "no"; anything
// else throws InvalidArgumentError.
QString checkedTrackId(const QString& id);

}  // namespace vorn::platform::mpv_values
