#include "app/theme/theme_controller.h"

#include <QEvent>
#include <QGuiApplication>

#include "app/theme/bundled_fonts.h"

namespace vorn {

ThemeController::ThemeController(QObject* parent)
    : QObject(parent), theme_(AppTheme::themeFor(mode_, typography_)) {
  // The system's colours change by a new application palette.
  if (qApp) qApp->installEventFilter(this);
  // A chosen family draws the default font until its faces are registered.
  connect(&BundledFonts::instance(), &BundledFonts::familyReady, this,
          [this](DesktopFontFamily family) {
            if (family == typography_.family) rebuild();
          });
}

bool ThemeController::eventFilter(QObject* watched, QEvent* event) {
  // Windows tells nothing of a switch between light and dark that reaches
  // here: the user made it elsewhere, so the program looks again when it is
  // active again.
  const bool systemMayHaveChanged = event->type() == QEvent::ApplicationPaletteChange ||
                                    event->type() == QEvent::ApplicationStateChange;
  if (watched == qApp && systemMayHaveChanged && mode_ == ThemeMode::system &&
      AppTheme::systemPrefersDark() != theme_.dark) {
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
  BundledFonts::instance().request(typography.family);
  rebuild();
}

void ThemeController::rebuild() {
  theme_ = AppTheme::themeFor(mode_, typography_);
  emit changed();
}

}  // namespace vorn
