// The main window's players that nobody sees, through the window's own
// start-up against the demo catalogue: the home banner's preview holds while
// another page shows or the window is hidden, and the live channel is paused
// while the window is hidden (tray, boss key) and goes on when it returns.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>

#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/home/home_banner_band.h"
#include "app/features/live/live_screen.h"
#include "app/features/shell/main_screen.h"
#include "app/services/player/video_player_pause_controller.h"
#include "app/features/player/video_player_widget.h"

namespace vorn {
namespace {

using testing::waitUntil;

class UnseenPlayersWindowTest : public testing::CatalogueShellFixture {
 protected:
  MainScreen* mainScreenOf(int id) { return qobject_cast<MainScreen*>(rootOf(id)->homePage()); }

  static void click(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }
};

TEST_F(UnseenPlayersWindowTest, TheBannerHoldsWhileItsPageOrItsWindowIsHidden) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_NE(screen, nullptr);
  HomeBannerBand* band = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    band = screen->findChild<HomeBannerBand*>();
    return band != nullptr && band->count() > 0;
  }));
  const auto shown = [&] { return band->preview(band->currentIndex())->inputs().shown; };
  ASSERT_TRUE(waitUntil(shown));

  click(screen, "navItem2");
  EXPECT_TRUE(waitUntil([&] { return !shown(); }));
  click(screen, "navItem0");
  EXPECT_TRUE(waitUntil(shown));

  QWidget* window = rootOf(main)->window();
  window->hide();
  EXPECT_TRUE(waitUntil([&] { return !shown(); }));
  window->show();
  EXPECT_TRUE(waitUntil(shown));
}

TEST_F(UnseenPlayersWindowTest, TheLiveChannelPausesWithTheHiddenWindow) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_NE(screen, nullptr);
  click(screen, "navItem4");
  auto* live = qobject_cast<LiveScreen*>(screen->page(4));
  ASSERT_NE(live, nullptr);
  ASSERT_TRUE(waitUntil([&] { return live->player() != nullptr; }));
  const std::shared_ptr<VideoPlayerPauseController> pause =
      live->player()->parameters().pauseController;
  ASSERT_NE(pause, nullptr);
  EXPECT_FALSE(pause->isPaused());

  QWidget* window = rootOf(main)->window();
  window->hide();
  EXPECT_TRUE(waitUntil([&] { return pause->isPaused(); }));
  window->show();
  EXPECT_TRUE(waitUntil([&] { return !pause->isPaused(); }));

  // Another page of the shown window is no pause: the page lets its player go.
  click(screen, "navItem2");
  EXPECT_FALSE(pause->isPaused());
}

}  // namespace
}  // namespace vorn
