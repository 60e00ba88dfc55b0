#include "app/theme/theme_controller.h"

#include <QEvent>
#include <QGuiApplication>

namespace vorn {

ThemeController::ThemeController(QObject* parent)
    : QObject(parent), theme_(AppTheme::themeFor(mode_, typography_)) {
  // The system's colours change by a new application palette.
  if (qApp) qApp->installEventFilter(this);
}

bool ThemeController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange &&
      mode_ == ThemeMode::system && AppTheme::systemPrefersDark() != theme_.dark) {
    rebuild();
  }
  return QObject::eventFilter(watched, event);
}

void ThemeController::setMode(ThemeMode mode) {
  mode_ = mode;
  rebuild();
}

void ThemeController::setTypography(const Typography& typography) {
  typography_ = typography;
  rebuild();
}

void ThemeController::rebuild() {
  theme_ = AppTheme::themeFor(mode_, typography_);
  emit changed();
}

}  // namespace vorn
