#include "app/ui/window_message.h"

#include "app/ui/snack_bar.h"

namespace vorn {

namespace {

const QString kObjectName = QStringLiteral("windowMessage");

}  // namespace

void showWindowMessage(QWidget* near, const ThemeController& theme, const QString& text,
                       std::chrono::milliseconds duration) {
  if (near == nullptr) return;
  QWidget* window = near->window();
  auto* bar = window->findChild<SnackBar*>(kObjectName, Qt::FindDirectChildrenOnly);
  if (bar == nullptr) {
    bar = new SnackBar(window);
    bar->setObjectName(kObjectName);
  }
  bar->showMessage(theme, text, duration);
}

QString currentWindowMessage(const QWidget* near) {
  if (near == nullptr) return {};
  for (const QLabel* bar :
       near->window()->findChildren<QLabel*>(kObjectName, Qt::FindDirectChildrenOnly)) {
    if (!bar->isHidden()) return bar->text();
  }
  return {};
}

}  // namespace vorn
