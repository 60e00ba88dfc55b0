#pragma once

#include <QObject>

#include "app/theme/app_theme.h"

namespace vorn {

// The theme a window's screens show: the mode and the typography it is built
// from, rebuilt when either changes. One per window root; screens read
// theme() when they draw and listen to changed(). In the system mode it
// follows a live change of the system's colours (light to dark and back),
// and on Windows a switch of the user's app theme once the program is active
// again.
class ThemeController : public QObject {
  Q_OBJECT

 public:
  explicit ThemeController(QObject* parent = nullptr);

  const AppThemeData& theme() const { return theme_; }
  ThemeMode mode() const { return mode_; }
  const Typography& typography() const { return typography_; }

  void setMode(ThemeMode mode);
  void setTypography(const Typography& typography);

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();

  ThemeMode mode_ = ThemeMode::dark;
  Typography typography_;
  AppThemeData theme_;
};

}  // namespace vorn
