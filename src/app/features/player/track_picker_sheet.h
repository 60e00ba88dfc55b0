#pragma once

#include <QWidget>
#include <functional>

#include "app/features/player/player_bar_icons.h"
#include "platform/media/media_tracks.h"

namespace vorn {

// The content of a track picker: a heading row, an optional "关闭字幕" row
// (the track "no") and one row per selectable track with its label and codec;
// the engine's current track is marked. A click chooses the row's track id.
class TrackPickerSheet : public QWidget {
  Q_OBJECT

 public:
  TrackPickerSheet(PlayerBarIcon icon, const QString& heading,
                   const QList<platform::MediaTrack>& tracks, const QString& currentId,
                   bool offerOff, std::function<void(QString)> choose, QWidget* parent = nullptr);

 private:
  void addRow(const QString& objectName, const QString& id, const QString& label,
              const std::optional<QString>& codec, bool current);

  std::function<void(QString)> choose_;
};

}  // namespace vorn
