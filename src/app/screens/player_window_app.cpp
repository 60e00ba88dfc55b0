#include "app/screens/player_window_app.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

PlayerWindowApp::PlayerWindowApp(platform::WindowController*, Json video, QString appName,
                                 QWidget* parent)
    : QWidget(parent), video_(std::move(video)) {
  setObjectName(QStringLiteral("playerWindowRoot"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(appName, this);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
}

}  // namespace vorn
