#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>

#include "app/services/preferences/desktop_font_settings.h"
#include "platform/async/lifetime_guard.h"

namespace vorn {

class DesktopPreferences;

// The window's typography: text size, font family and weight, stored under
// "desktop_font_scale" (a real), "desktop_font_family" (a stored id) and
// "desktop_font_weight" (an integer). Each window loads it once at start; the
// main window's settings page saves it. typographyVersion tells the window's
// root to rebuild its theme.
class DesktopFontScaleService : public QObject {
  Q_OBJECT

 public:
  explicit DesktopFontScaleService(DesktopPreferences& preferences, QObject* parent = nullptr);

  DesktopFontScale value() const { return value_; }
  DesktopFontFamily family() const { return family_; }
  DesktopFontWeight weight() const { return weight_; }
  int typographyVersion() const { return typographyVersion_; }

  // Reads the three keys and sets the size, family and weight in that order;
  // a value of another kind stops it there (keeping what it set) and is
  // raised. Increments typographyVersion and gives the size.
  QCoro::Task<DesktopFontScale> load();
  // Writes the three keys one after another; a failed write is raised before
  // anything changes. Then sets the values, increments typographyVersion and
  // emits settingsSaved.
  QCoro::Task<void> saveSettings(DesktopFontScale scale, DesktopFontFamily family,
                                 DesktopFontWeight weight);

 signals:
  void valueChanged(DesktopFontScale value);
  void familyChanged(DesktopFontFamily family);
  void weightChanged(DesktopFontWeight weight);
  void typographyVersionChanged(int version);
  // The settings were saved (not loaded): other windows may read them again.
  void settingsSaved();

 private:
  void setValue(DesktopFontScale value);
  void setFamily(DesktopFontFamily family);
  void setWeight(DesktopFontWeight weight);
  void bumpTypographyVersion();

  DesktopPreferences& preferences_;
  DesktopFontScale value_ = DesktopFontScale::standard;
  DesktopFontFamily family_ = DesktopFontFamily::system;
  DesktopFontWeight weight_ = DesktopFontWeight::regular;
  int typographyVersion_ = 0;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
