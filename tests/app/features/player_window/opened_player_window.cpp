#include "app/features/player_window/opened_player_window.h"

#include <gtest/gtest.h>

#include "app/app_context.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/player/video_player_widget.h"
#include "app/features/player_window/player_window_screen.h"
#include "support/task_outcome.h"

namespace vorn::testing {

PlayerWindowApp* openPlayerWindowOn(AppContext& mainContext, const Json& video) {
  expectValue(mainContext.preferences().set("desktop_auto_play", true));
  expectValue(mainContext.playerWindows().open(video));
  PlayerWindowApp* root = openedPlayerWindowRoot();
  if (!root) {
    ADD_FAILURE() << "no player window was installed";
    return nullptr;
  }
  if (!waitUntil([&] { return root->window()->isVisible(); }, 8000)) {
    ADD_FAILURE() << "the player window never showed";
    return nullptr;
  }
  return root;
}

DetailScreen* detailPageOf(PlayerWindowApp* root) {
  return qobject_cast<DetailScreen*>(root->screen()->page());
}

VideoPlayerWidget* playerOnceReady(PlayerWindowApp* root,
                                   const std::function<bool(VideoPlayerWidget&)>& ready) {
  VideoPlayerWidget* player = nullptr;
  const bool done = waitUntil(
      [&] {
        DetailScreen* page = detailPageOf(root);
        player = page ? page->player() : nullptr;
        return player && ready(*player);
      },
      8000);
  if (!done) {
    ADD_FAILURE() << "the player window's player was never ready";
    return nullptr;
  }
  return player;
}

}  // namespace vorn::testing
