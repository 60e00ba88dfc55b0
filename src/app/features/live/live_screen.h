#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "app/ui/activatable_page.h"
#include "app/features/live/live_screen_logic.h"
#include "app/services/player/video_player_environment.h"
#include "platform/core/json.h"

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vorn {

class AppContext;
class LiveChannelGrid;
class LiveChannelTile;
class LiveGroupItem;
class LiveStarButton;
class ThemeController;
class VideoPlayerPauseController;
class VideoPlayerWidget;

// The live TV page: the groups of the service's live catalogue on the left,
// the selected channel playing in an embedded player above the channel
// panel, with favourite and recently watched channels. Live channels play in
// the main window. The player exists only while the page is active.
class LiveScreen : public QWidget, public ActivatablePage {
  Q_OBJECT

 public:
  LiveScreen(bool isActive, LiveScreenServices services, VideoPlayerEnvironment playerEnvironment,
             const ThemeController& theme, QWidget* parent = nullptr);
  ~LiveScreen() override;

  // The page over its window's services; its loads start at once.
  static LiveScreen* forWindow(AppContext& context, const ThemeController& theme,
                               QWidget* parent = nullptr);

  bool isActive() const { return active_; }
  void setPageActive(bool active) override;

  LiveScreenLogic& logic() const { return *logic_; }
  // The embedded player, while there is one.
  VideoPlayerWidget* player() const;
  LiveChannelGrid* channelGrid() const { return grid_; }

 private:
  void buildLoadingPage();
  void buildErrorPage();
  void buildContentPage();
  QWidget* buildHeader();
  QWidget* buildGroupColumn();
  QWidget* buildChannelPanel();
  void applyTheme();
  void refresh();
  void rebuildGroups();
  void refreshGroupHighlights();
  void refreshChannels();
  void refreshTileHighlights();
  void showVisibleTiles();
  LiveChannelTile* buildTile(const Json& entry, int index, QWidget* parent);
  bool selectedKeyMatches(const vorn::Json& entry) const;
  void syncPlayer();
  void releasePlayer();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:

  bool active_;
  const ThemeController& theme_;
  VideoPlayerEnvironment playerEnvironment_;
  // Pauses the channel while the window is hidden (tray, boss key) and resumes it on return.
  std::shared_ptr<VideoPlayerPauseController> windowPause_;
  bool pausedWithWindow_ = false;
  LiveScreenLogic* logic_;

  QStackedWidget* pages_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* errorPage_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* contentPage_ = nullptr;
  QLabel* counts_ = nullptr;
  LiveGroupItem* favoritesEntry_ = nullptr;
  LiveGroupItem* recentEntry_ = nullptr;
  QVBoxLayout* groupList_ = nullptr;
  std::vector<LiveGroupItem*> groupItems_;
  int shownCatalogVersion_ = -1;
  QWidget* playerArea_ = nullptr;
  QLabel* playerHint_ = nullptr;
  QPointer<VideoPlayerWidget> player_;
  vorn::Json playerChannel_;
  LiveStarButton* star_ = nullptr;
  QLabel* channelCount_ = nullptr;
  QStackedWidget* channelBody_ = nullptr;
  QLabel* emptyChannels_ = nullptr;
  QScrollArea* channelScroll_ = nullptr;
  LiveChannelGrid* grid_ = nullptr;
  std::array<int, 3> shownListing_ = {-3, -1, -1};
  QString highlightedKey_;
};

}  // namespace vorn
