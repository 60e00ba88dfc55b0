// The home page's banner band over the real engine (libmpv) in a window on the
// test display: the first banner's preview, served by the fake service, opens
// muted and paused while start-up runs, plays once the pause has passed, and
// its end moves the band on to the next banner; a preview whose reply never
// comes holds the band no longer than the stall limit.
#include <QDir>
#include <QScreen>
#include <QVBoxLayout>
#include <chrono>
#include <iostream>
#include <optional>

#include "app/features/browse/browse_test_support.h"
#include "app/features/home/home_screen.h"
#include "app/theme/app_theme.h"
#include "app/ui/listenable_bool.h"
#include "platform/media/media_player.h"
#include "platform/media/video_image_view.h"
#include "platform/media/video_surface.h"
#include "support/catalogue/media_file_reply.h"
#include "support/media/media_clips.h"
#include "support/reply_gate.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

// The pause before a preview is a third of the page's, so the test stays short.
constexpr int kBannerDisplayPauseDivisor = 3;

class HomeBannerDisplayTest : public BrowsePageTest {
 protected:
  void SetUp() override {
    BrowsePageTest::SetUp();
    if (!platform::VideoSurface::isSupported()) GTEST_SKIP() << "no OpenGL on this display";
    // Every preview of the demo catalogue is a 2 s clip here.
    for (const char* name : {"/media/preview-01.mp4", "/media/preview-02.mp4"}) {
      const QString path = QString::fromLatin1(name);
      service.setHandler("GET", path, [this, path](const RecordedRequest& request) {
        previewRequests.append(path);
        return mediaFileReply(request, MediaClips::get().clip2());
      });
    }
  }

  void TearDown() override {
    heldPreview->open();
    page.reset();
    // Released players end on the event loop.
    QTest::qWait(100);
    BrowsePageTest::TearDown();
  }

  // `stallLimit`: the page's own unless a test keeps it out of reach.
  static BannerMedia libmpvMedia(std::optional<std::chrono::milliseconds> stallLimit) {
    BannerMedia media = BannerMedia::standard();
    if (stallLimit) media.previewStallLimit = *stallLimit;
    media.startTimer = [standard = media.startTimer](std::chrono::milliseconds wait,
                                                      std::function<void()> fire) {
      return standard(wait / kBannerDisplayPauseDivisor, std::move(fire));
    };
    return media;
  }

  HomeScreen& openHome(std::optional<std::chrono::milliseconds> stallLimit = std::nullopt) {
    window.setPalette(AppTheme::qtPalette(theme.theme()));
    window.setStyleSheet(AppTheme::styleSheet(theme.theme()));
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    HomeScreen::Inputs inputs;
    inputs.startupReady = &startupReady;
    page = std::make_unique<HomeScreen>(inputs, services(), libmpvMedia(stallLimit));
    layout->addWidget(page.get());
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return *page;
  }

  BannerPreviewVideo* slide(int index) const {
    HomeBannerBand* band = page->bannerBand();
    return band != nullptr ? band->preview(index) : nullptr;
  }

  QWidget window;
  ListenableBool startupReady{false};
  std::unique_ptr<HomeScreen> page;
  QStringList previewRequests;
  std::shared_ptr<ReplyGate> heldPreview = std::make_shared<ReplyGate>();
};

TEST_F(HomeBannerDisplayTest, APreviewFromTheServicePlaysMutedAndItsEndAdvancesTheBand) {
  // Only the clip's end can move the band within the test's waits: a preview
  // that stopped would be passed over only after an hour (a third of it here).
  HomeScreen& home = openHome(std::chrono::hours(1));
  ASSERT_TRUE(waitFor([&] { return slide(0) != nullptr; }, testing::kWaitLimitMs));
  BannerPreviewVideo* first = slide(0);
  ASSERT_FALSE(HomeBannerBand::bannerPreview(home.banners()[0]).isEmpty());

  // Opened at once, muted and paused, while start-up has not ended.
  ASSERT_TRUE(waitFor([&] { return first->isPlayerReady(); }, testing::kWaitLimitMs));
  platform::MediaPlayer* player = first->player();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->state().volume, 0.0);
  EXPECT_FALSE(player->state().playing);
  EXPECT_FALSE(first->showsVideo());
  EXPECT_TRUE(previewRequests.contains(QStringLiteral("/media/preview-01.mp4")));

  startupReady.setValue(true);
  ASSERT_TRUE(waitFor(
      [&] { return first->showsVideo() && player->state().position > std::chrono::milliseconds(300); }, testing::kWaitLimitMs));
  EXPECT_TRUE(player->state().playing);
  EXPECT_EQ(player->state().volume, 0.0);
  ASSERT_NE(first->videoView(), nullptr);
  EXPECT_TRUE(first->videoView()->isVisible());
  const QString path = QDir::temp().filePath(QStringLiteral("vorn-home-banner-playing.png"));
  if (window.screen()->grabWindow(window.winId()).save(path)) {
    std::cout << "home page while the banner preview plays: " << path.toStdString() << std::endl;
  }

  // The 2 s clip ends: the band shows the second banner, whose own preview opens.
  ASSERT_TRUE(waitFor([&] { return home.bannerBand()->currentIndex() == 1; }, testing::kWaitLimitMs));
  EXPECT_EQ(home.currentBannerIndex(), 1);
  EXPECT_EQ(first->player(), nullptr);
  EXPECT_FALSE(first->showsVideo());
  ASSERT_TRUE(waitFor([&] { return slide(1)->isPlayerReady(); }, testing::kWaitLimitMs));
  EXPECT_EQ(slide(1)->player()->state().volume, 0.0);
  EXPECT_TRUE(previewRequests.contains(QStringLiteral("/media/preview-02.mp4")));
}

// The first preview's reply never comes (a service that stalls under load),
// and the page is left and shown again meanwhile, as a visit to another page
// does: once the pause has passed the engine's open still waits, and the band
// moves on after the stall limit instead of holding the first slide.
TEST_F(HomeBannerDisplayTest, APreviewWhoseStreamNeverComesIsPassedOver) {
  FakeReply held = FakeReply::text(QByteArray(), 200, "video/mp4");
  held.gate = heldPreview;
  service.setHandler("GET", QStringLiteral("/media/preview-01.mp4"), [this, held](const RecordedRequest&) {
    previewRequests.append(QStringLiteral("/media/preview-01.mp4"));
    return held;
  });
  HomeScreen& home = openHome();
  ASSERT_TRUE(waitFor([&] { return slide(0) != nullptr; }, testing::kWaitLimitMs));
  ASSERT_TRUE(waitFor([&] { return previewRequests.contains(QStringLiteral("/media/preview-01.mp4")); }, testing::kWaitLimitMs));
  page->hide();
  startupReady.setValue(true);
  page->show();
  EXPECT_FALSE(slide(0)->isPlayerReady());
  ASSERT_TRUE(waitFor([&] { return home.bannerBand()->currentIndex() == 1; }, 30000));
  EXPECT_EQ(slide(0)->player(), nullptr);
  ASSERT_TRUE(waitFor([&] { return slide(1)->isPlayerReady(); }, testing::kWaitLimitMs));
}

}  // namespace
}  // namespace vorn::testing
