#include "app/features/player/track_picker_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/features/player/video_player_widget.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

TrackPickerSheet::TrackPickerSheet(PlayerBarIcon icon, const QString& heading,
                                   const QList<platform::MediaTrack>& tracks,
                                   const QString& currentId, bool offerOff,
                                   std::function<void(QString)> choose, QWidget* parent)
    : QWidget(parent), choose_(std::move(choose)) {
  setObjectName(QStringLiteral("trackPickerSheet"));
  setStyleSheet(QStringLiteral(
      "QPushButton[role=\"track\"] { color: white; background: transparent; border: none;"
      " text-align: left; padding: 8px 16px; }"
      "QPushButton[role=\"track\"]:hover { background: rgba(255,255,255,20); }"
      "QLabel[role=\"codec\"] { color: rgba(255,255,255,138); padding-left: 44px; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 8);
  layout->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 8, 16, 8);
  auto* iconLabel = new QLabel(this);
  iconLabel->setPixmap(playerBarIcon(icon, 22).pixmap(22, 22));
  auto* title = new QLabel(heading, this);
  title->setObjectName(QStringLiteral("trackPickerTitle"));
  header->addWidget(iconLabel);
  header->addWidget(title, 1);
  layout->addLayout(header);
  if (offerOff) {
    addRow(QStringLiteral("trackRowOff"), QStringLiteral("no"), QStringLiteral("关闭字幕"),
           std::nullopt, currentId == QLatin1String("no"));
  }
  for (int i = 0; i < tracks.size(); ++i) {
    const platform::MediaTrack& track = tracks[i];
    addRow(QStringLiteral("trackRow_") + track.id, track.id,
           VideoPlayerWidget::_trackLabel(track.title, track.language, i), track.codec,
           track.id == currentId);
  }
}

void TrackPickerSheet::addRow(const QString& objectName, const QString& id, const QString& label,
                              const std::optional<QString>& codec, bool current) {
  auto* row = new QPushButton((current ? QStringLiteral("◉  ") : QStringLiteral("○  ")) + label,
                              this);
  row->setObjectName(objectName);
  row->setProperty("role", QStringLiteral("track"));
  row->setProperty("current", current);
  row->setCursor(Qt::PointingHandCursor);
  if (current) row->setStyleSheet(QStringLiteral("QPushButton { color: #81D4FA; }"));
  connect(row, &QPushButton::clicked, this, [this, id] { choose_(id); });
  layout()->addWidget(row);
  if (codec && !codec->isEmpty()) {
    auto* codecLabel = plainTextLabel(*codec, this);
    codecLabel->setProperty("role", QStringLiteral("codec"));
    layout()->addWidget(codecLabel);
  }
}

}  // namespace vorn
