#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "platform/core/json.h"

class QHBoxLayout;

namespace vorn {

class DetailRelatedController;
class NetworkImageCache;
class ThemeController;

// The area under the player: the pills ("为你推荐" and one per actor) and the
// paged grid of video cards with its arrows and its loading, error and empty
// states. The grid's geometry follows the panel's own size (the player
// column's width and the height below the player). Redraws on the event-loop
// turn after a change, so a clicked part is never deleted inside its click.
class DetailRelatedPanel : public QWidget {
  Q_OBJECT

 public:
  using OnOpenVideo = std::function<void(Json)>;

  // `images` may be null (cards show their placeholders).
  DetailRelatedPanel(DetailRelatedController& controller, QStringList actors,
                     OnOpenVideo onOpenVideo, const ThemeController& theme,
                     NetworkImageCache* images, QWidget* parent = nullptr);

  void setActors(QStringList actors);
  // For a host that draws the tab row itself above the panel: the pills are
  // hidden and the grid still sizes from the whole area below the player.
  void hideTabRow();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleRefresh();
  void refresh();
  void rebuildPills();
  QWidget* buildRecommendationTab(const QString& label, std::function<void()> onTap,
                                  bool selected, const QString& name);
  void buildGrid(QWidget* area);

  DetailRelatedController& controller_;
  QStringList actors_;
  OnOpenVideo onOpenVideo_;
  const ThemeController& theme_;
  NetworkImageCache* images_;
  QWidget* pills_ = nullptr;
  QHBoxLayout* pillRow_ = nullptr;
  QWidget* gridHolder_ = nullptr;
  QPointer<QWidget> grid_;
  // The height above the panel that the host's own tab row takes.
  int hostTabRowHeight_ = 0;
  bool refreshPending_ = false;
};

}  // namespace vorn
