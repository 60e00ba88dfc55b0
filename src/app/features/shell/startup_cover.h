#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QWidget>
#include <memory>

#include "app/ui/cover_pixmap.h"
#include "platform/async/lifetime_guard.h"

namespace vorn {

class ThemeController;

// The main screen's start-up cover: over the theme's background, the splash
// picture or the built-in start-up picture, scaled to cover the screen, and
// near the bottom "正在同步观看记录" over an endless bar.
class StartupCover : public QWidget {
  Q_OBJECT

 public:
  // The built-in start-up picture, one of the application's resources.
  static const QString kBuiltInPicture;

  explicit StartupCover(const ThemeController& theme, QWidget* parent = nullptr);

  // A downloaded picture; one that cannot be decoded shows nothing.
  void setSplashPicture(const QByteArray& bytes);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QCoro::Task<void> loadBuiltInPicture();
  const QImage& picture() const;

  const ThemeController& theme_;
  QImage builtIn_;
  bool readingBuiltIn_ = false;
  QImage splash_;
  bool hasSplash_ = false;
  std::unique_ptr<CoverPixmap> cover_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
