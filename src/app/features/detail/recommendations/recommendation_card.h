#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

namespace vorn {

class NetworkImageCache;
class ThemeController;

// One video of the recommendation grid: the poster (a film placeholder when
// it cannot be shown), then the title on one line. A click calls onTap.
class RecommendationCard : public QWidget {
  Q_OBJECT

 public:
  // `images` may be null (the placeholder only).
  RecommendationCard(const Json& video, double posterHeight, std::function<void()> onTap,
                     const ThemeController& theme, NetworkImageCache* images,
                     QWidget* parent = nullptr);

  // The first non-null of "image_url", "slide_image_url", "vod_pic", as text.
  static QString posterOf(const Json& video);
  static QString titleOf(const Json& video);

  const QString& title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString title_;
  double posterHeight_;
  std::function<void()> onTap_;
  const ThemeController& theme_;
  QImage poster_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
