// The banner band's own players (BannerMedia::standard()) over the real
// engine: the engine of a preview starts off the GUI thread, and the preview
// plays muted in a picture drawn at the size it is shown.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QThread>
#include <atomic>

#include "app/features/home/home_banner_band.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/theme_controller.h"
#include "platform/media/media_player.h"
#include "platform/media/video_image_view.h"
#include "support/media/media_clips.h"
#include "support/media/media_http_server.h"
#include "support/wait_limit.h"

// The engine's own mpv_create, seen through this program: it records the
// thread that starts an engine (exported, see tests/CMakeLists.txt). The
// engine's library is loaded on its own (not among this program's), so its
// routine is looked up there.
struct mpv_handle;
namespace {
std::atomic<QThread*> lastEngineStartThread{nullptr};

void* engineRoutine(const char* name) {
  void* library = dlopen("libmpv.so.2", RTLD_NOW | RTLD_NOLOAD);
  return library != nullptr ? dlsym(library, name) : nullptr;
}
}  // namespace

extern "C" mpv_handle* mpv_create() {
  using Create = mpv_handle* (*)();
  static const auto engineCreate = reinterpret_cast<Create>(engineRoutine("mpv_create"));
  lastEngineStartThread = QThread::currentThread();
  return engineCreate ? engineCreate() : nullptr;
}

namespace vorn {
namespace {

using namespace std::chrono_literals;

TEST(HomeBannerEngineTest, APreviewsEngineStartsOffTheGuiThreadAndItsPictureIsDrawnAtItsSize) {
  testing::MediaHttpServer server;
  server.addFile(QStringLiteral("/preview.mp4"), testing::MediaClips::get().clip15());
  ThemeController theme;
  NetworkImageCache images;
  const BannerMedia media = BannerMedia::standard();
  lastEngineStartThread = nullptr;

  Json banner = Json::object();
  banner["name"] = "一";
  banner["tv_preview_video_url"] = server.url(QStringLiteral("/preview.mp4")).toStdString();
  HomeBannerBand::Inputs inputs;
  inputs.banners = Json::array({banner});
  QWidget window;
  window.resize(1280, 800);
  auto* band = new HomeBannerBand(std::move(inputs), media, theme, images, &window);
  band->resize(1280, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  BannerPreviewVideo* preview = band->preview(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview->isPlayerReady(); }, testing::kWaitLimitMs));
  ASSERT_NE(lastEngineStartThread.load(), nullptr) << "the engine was not started through mpv_create";
  EXPECT_NE(lastEngineStartThread.load(), QThread::currentThread());
  EXPECT_EQ(preview->player()->state().volume, 0.0);

  // After the pause (3 s) the picture shows, drawn at the slide's size.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return preview->videoView() != nullptr && preview->videoView()->framesDrawn() > 2; }, testing::kWaitLimitMs));
  platform::VideoImageView* view = preview->videoView();
  EXPECT_EQ(view->size(), preview->size());
  // At its size, unless that is beyond the screen: then scaled down to fit it.
  QSize expected = (QSizeF(view->size()) * view->devicePixelRatioF()).toSize();
  const QScreen* screen = view->screen();
  const QSize screenPixels = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
  if (expected.width() > screenPixels.width() || expected.height() > screenPixels.height()) {
    expected = expected.scaled(screenPixels, Qt::KeepAspectRatio);
  }
  EXPECT_EQ(view->frameSize(), expected);
  EXPECT_TRUE(preview->player()->state().playing);

  delete band;
  // Released players end on the event loop.
  QTest::qWait(200);
}

}  // namespace
}  // namespace vorn
