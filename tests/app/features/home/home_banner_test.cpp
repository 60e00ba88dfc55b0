// The banner band with a scripted player and a stepped clock: sizes, the
// preview's pause counted from the end of start-up, advancing, and that only
// the current slide ever holds a player.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include "app/features/home/home_banner_band.h"
#include "app/stepped_timers.h"
#include "app/services/cache/large_png.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/theme_controller.h"
#include "app/ui/laid_out_network_image.h"
#include "app/ui/listenable_bool.h"
#include "app/features/home/page_carousel.h"
#include "app/ui/paint_recorder.h"
#include "platform/media/video_image_view.h"
#include "support/fake_service.h"
#include "support/media/fake_media_player.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::FakeMediaPlayer;
using Op = FakeMediaPlayer::Operation;

class HomeBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media.startTimer = clock.source();
    media.advanceMs = 1;
    media.createPlayer = BannerMedia::immediatePlayers([this] {
      auto player = std::make_unique<FakeMediaPlayer>();
      if (failNextOpen) {
        player->failNext(Op::Open, QStringLiteral("cannot open"));
        failNextOpen = false;
      }
      if (holdNextOpen) {
        player->holdNext(Op::Open);
        holdNextOpen = false;
      }
      players.push_back(player.get());
      return std::unique_ptr<platform::MediaPlayer>(std::move(player));
    });
  }

  static Json banner(const std::string& name, const std::string& preview) {
    Json record = Json::object();
    record["name"] = name;
    record["image_url"] = "";
    if (!preview.empty()) record["tv_preview_video_url"] = preview;
    return record;
  }

  // The band in a window of 1280 x 700.
  HomeBannerBand* band(Json banners) {
    HomeBannerBand::Inputs inputs;
    inputs.banners = std::move(banners);
    inputs.startupReady = &startupReady;
    inputs.onOpenVideo = [this](const Json& record) { opened.push_back(record); };
    host = std::make_unique<QWidget>();
    host->resize(1280, 700);
    auto* created = new HomeBannerBand(std::move(inputs), media, theme, images, host.get());
    created->resize(1280, 600);
    host->show();
    QCoreApplication::processEvents();
    return created;
  }

  int alivePlayers() const {
    int alive = 0;
    for (const QPointer<FakeMediaPlayer>& player : players)
      alive += player && !player->isReleased();
    return alive;
  }

  static bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, testing::kWaitLimitMs);
  }

  static constexpr int kPictureLimitMs = 60000;

  ThemeController theme;
  NetworkImageCache images;
  ListenableBool startupReady{false};
  testing::SteppedTimers clock;
  BannerMedia media;
  std::vector<QPointer<FakeMediaPlayer>> players;
  bool failNextOpen = false;
  bool holdNextOpen = false;
  std::vector<Json> opened;
  std::unique_ptr<QWidget> host;
};

TEST_F(HomeBannerTest, BandSizes) {
  struct Case {
    double width, height;
    int padding;
    double slide;
  };
  for (const Case& c : {Case{1600, 900, 80, 691.2}, Case{1280, 800, 56, 560.64},
                        Case{1000, 700, 36, 460}, Case{2400, 1200, 80, 820}}) {
    EXPECT_EQ(HomeBannerBand::sidePadding(c.width), c.padding) << c.width;
    EXPECT_NEAR(HomeBannerBand::slideHeight(c.width, c.height), c.slide, 1e-9) << c.width;
  }
}

TEST_F(HomeBannerTest, SlidesCastASoftShadowInTheThemesShadowColour) {
  HomeBannerBand* shown = band(Json::array({banner("一", ""), banner("二", "")}));
  QImage canvas(shown->size(), QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  shown->render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
  const QRect slide = shown->carousel()->geometry();
  const int middle = slide.center().y();
  auto darkness = [&](int x, int y) { return 255 - qGray(canvas.pixel(x, y)); };

  EXPECT_EQ(darkness(1, middle), 0) << "far from the slide";
  // Strongest next to the slide, fading outwards, and falling below it.
  EXPECT_GT(darkness(slide.left() - 2, middle), darkness(slide.left() - 12, middle));
  EXPECT_GT(darkness(slide.left() - 12, middle), 0);
  EXPECT_GT(darkness(slide.center().x(), slide.bottom() + 4),
            darkness(slide.center().x(), slide.top() - 4));

  for (const bool dark : {false, true}) {
    const AppThemeData theme = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
    const QColor colour = HomeBannerBand::shadowColor(theme);
    EXPECT_EQ(colour.rgb(), theme.scheme.shadow.rgb());
    EXPECT_GT(colour.alphaF(), 0.0);
    EXPECT_LT(colour.alphaF(), 1.0);
  }
  EXPECT_GT(HomeBannerBand::shadowColor(AppTheme::darkTheme()).alphaF(),
            HomeBannerBand::shadowColor(AppTheme::lightTheme()).alphaF());
}

TEST_F(HomeBannerTest, PreviewOpensAtOnceAndPlaysThreeSecondsAfterStartUp) {
  auto shown = band(Json::array({banner("一", "http://127.0.0.1:9/a.mp4"), banner("二", "")}));
  BannerPreviewVideo* first = shown->preview(0);
  ASSERT_TRUE(waitFor([&] { return first->isPlayerReady(); }));
  ASSERT_EQ(players.size(), 1u) << "only the current slide opens";
  EXPECT_EQ(players[0]->operations(), (QList<Op>{Op::SetVolume, Op::Open}));
  EXPECT_EQ(players[0]->calls()[0].argument.toDouble(), 0.0) << "muted";
  EXPECT_EQ(players[0]->openedMedia()->address, "http://127.0.0.1:9/a.mp4");
  EXPECT_FALSE(players[0]->state().playing) << "opened paused";

  clock.advance(10000);
  EXPECT_FALSE(first->showsVideo()) << "the pause waits for start-up";
  startupReady.setValue(true);
  clock.advance(2999);
  EXPECT_FALSE(first->showsVideo());
  clock.advance(1);
  EXPECT_TRUE(first->showsVideo());
  ASSERT_NE(first->videoView(), nullptr);
  EXPECT_EQ(first->videoView()->controller()->player(), players[0]);
  ASSERT_TRUE(waitFor([&] { return players[0]->count(Op::Play) == 1; }));
  EXPECT_EQ(shown->currentIndex(), 0);
}

TEST_F(HomeBannerTest, ABannerWithoutPreviewMovesOnAfterFiveSeconds) {
  startupReady.setValue(true);
  auto shown = band(Json::array({banner("一", ""), banner("二", "")}));
  clock.advance(4999);
  EXPECT_EQ(shown->currentIndex(), 0);
  clock.advance(1);
  ASSERT_TRUE(waitFor([&] { return shown->currentIndex() == 1; }));
  EXPECT_TRUE(players.empty());
  EXPECT_FALSE(shown->preview(0)->inputs().isActive);
  EXPECT_TRUE(shown->preview(1)->inputs().isActive);
}

TEST_F(HomeBannerTest, TheIndicatorsMoveToTheNewSlideGradually) {
  startupReady.setValue(true);
  auto shown = band(Json::array({banner("一", ""), banner("二", ""), banner("三", "")}));
  EXPECT_EQ(shown->indicatorEmphasis(0), 1.0);
  EXPECT_EQ(shown->indicatorEmphasis(1), 0.0);
  clock.advance(5000);
  ASSERT_TRUE(waitFor([&] { return shown->currentIndex() == 1; }));
  // Just after the change both are between rest and current, together one.
  EXPECT_LT(shown->indicatorEmphasis(1), 1.0);
  EXPECT_GT(shown->indicatorEmphasis(0), 0.0);
  EXPECT_NEAR(shown->indicatorEmphasis(0) + shown->indicatorEmphasis(1), 1.0, 1e-9);
  EXPECT_EQ(shown->indicatorEmphasis(2), 0.0);
  ASSERT_TRUE(waitFor([&] { return shown->indicatorEmphasis(1) == 1.0; }));
  EXPECT_EQ(shown->indicatorEmphasis(0), 0.0);
}

TEST_F(HomeBannerTest, TheSlideFollowsAWindowResizeOfTheHeightAlone) {
  auto shown = band(Json::array({banner("独", "")}));
  EXPECT_EQ(shown->height(), 22 + 546);
  host->resize(1280, 900);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown->width(), 1280);
  EXPECT_EQ(shown->height(), 22 + std::lround(HomeBannerBand::slideHeight(1280, 900)));
  EXPECT_NE(shown->height(), 22 + 546);
}

TEST_F(HomeBannerTest, PreviewsThatCannotOpenMoveOnAtOnce) {
  struct Case {
    const char* name;
    std::string address;
    bool failOpen;
    size_t players;
  };
  const Case cases[] = {
      {"the open fails", "http://127.0.0.1:9/broken.mp4", true, 1},
      {"a local file is never opened", "file:///etc/passwd", false, 0},
      {"no scheme at all", "   //host/clip.mp4", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    players.clear();
    failNextOpen = c.failOpen;
    auto shown = band(Json::array({banner("一", c.address), banner("二", "")}));
    ASSERT_TRUE(waitFor([&] { return shown->currentIndex() == 1; }));
    ASSERT_EQ(players.size(), c.players);
    for (const QPointer<FakeMediaPlayer>& player : players) {
      EXPECT_TRUE(!player || player->isReleased()) << "released after the failed open";
      if (player) {
        EXPECT_NE(player->count(Op::Open), 0);
      }
    }
    EXPECT_EQ(shown->preview(0)->player(), nullptr);
  }
}

TEST_F(HomeBannerTest, DraggingAwayReleasesThePlayerAndNeverHoldsTwo) {
  startupReady.setValue(true);
  holdNextOpen = true;  // the first open is still running when the slide leaves
  auto shown = band(Json::array({banner("一", "http://127.0.0.1:9/a.mp4"),
                                 banner("二", "http://127.0.0.1:9/b.mp4"),
                                 banner("三", "http://127.0.0.1:9/c.mp4")}));
  ASSERT_EQ(players.size(), 1u);
  PageCarousel* carousel = shown->carousel();
  const QPointF start(carousel->width() * 0.8, carousel->height() / 2.0);
  const QPointF end(carousel->width() * 0.2, carousel->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, start, carousel->mapToGlobal(start), Qt::LeftButton,
                    Qt::LeftButton, {});
  QCoreApplication::sendEvent(carousel, &press);
  QMouseEvent move(QEvent::MouseMove, end, carousel->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                   {});
  QCoreApplication::sendEvent(carousel, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, end, carousel->mapToGlobal(end), Qt::LeftButton,
                      Qt::NoButton, {});
  QCoreApplication::sendEvent(carousel, &release);
  ASSERT_TRUE(waitFor([&] { return shown->currentIndex() == 1; }));
  EXPECT_TRUE(opened.empty()) << "a drag is no tap";
  ASSERT_EQ(players.size(), 2u);
  EXPECT_TRUE(!players[0] || players[0]->isReleased()) << "released (and then deleted)";
  EXPECT_EQ(alivePlayers(), 1);
  EXPECT_EQ(shown->preview(0)->player(), nullptr);
  EXPECT_EQ(shown->preview(1)->player(), players[1]);
  EXPECT_FALSE(shown->preview(1)->showsVideo()) << "the pause starts afresh";
  clock.advance(3000);
  EXPECT_TRUE(shown->preview(1)->showsVideo());

  shown->carousel()->showPage(2);
  EXPECT_EQ(alivePlayers(), 1);
  EXPECT_TRUE(!players[1] || players[1]->isReleased());
}

TEST_F(HomeBannerTest, AnEndedPreviewShowsTheNextAndOldEndsAreIgnored) {
  startupReady.setValue(true);
  auto shown = band(Json::array(
      {banner("一", "http://127.0.0.1:9/a.mp4"), banner("二", "http://127.0.0.1:9/b.mp4")}));
  shown->carousel()->showPage(1);
  ASSERT_TRUE(waitFor([&] { return shown->preview(1)->isPlayerReady(); }));
  clock.advance(3000);
  QPointer<FakeMediaPlayer> second = players.back();
  second->reportCompleted(true);
  ASSERT_TRUE(waitFor([&] { return shown->currentIndex() == 0; })) << "after the last, the first";
  EXPECT_TRUE(!second || second->isReleased());
  // The first slide starts over; a late end of the released player changes nothing.
  ASSERT_TRUE(waitFor([&] { return shown->preview(0)->isPlayerReady(); }));
  QTest::qWait(20);
  EXPECT_EQ(shown->currentIndex(), 0);
  EXPECT_EQ(alivePlayers(), 1);
}

TEST_F(HomeBannerTest, APreviewWhoseStreamBreaksWhilePlayingMovesOn) {
  startupReady.setValue(true);
  auto shown = band(Json::array(
      {banner("一", "http://127.0.0.1:9/a.mp4"), banner("二", "http://127.0.0.1:9/b.mp4")}));
  ASSERT_TRUE(waitFor([&] { return shown->preview(0)->isPlayerReady(); }));
  clock.advance(3000);
  ASSERT_TRUE(shown->preview(0)->showsVideo());
  QPointer<FakeMediaPlayer> first = players.back();
  first->reportError(QStringLiteral("stream broken"));
  ASSERT_TRUE(waitFor([&] { return shown->currentIndex() == 1; }));
  EXPECT_TRUE(!first || first->isReleased());
  ASSERT_TRUE(waitFor([&] { return shown->preview(1)->isPlayerReady(); }));
  EXPECT_EQ(alivePlayers(), 1);
}

// Another page, the tray or the boss key hides the band: the preview holds, the carousel stays.
TEST_F(HomeBannerTest, AHiddenBandPausesItsPreviewAndHoldsTheCarousel) {
  startupReady.setValue(true);
  auto shown = band(Json::array({banner("一", "http://127.0.0.1:9/a.mp4"), banner("二", "")}));
  ASSERT_TRUE(waitFor([&] { return shown->preview(0)->isPlayerReady(); }));
  clock.advance(3000);
  ASSERT_TRUE(waitFor([&] { return players[0]->state().playing; }));

  host->hide();
  ASSERT_TRUE(waitFor([&] { return !players[0]->state().playing; }));
  players[0]->reportCompleted(true);  // an end reached just before: the move waits
  clock.advance(60000);
  QTest::qWait(20);
  EXPECT_EQ(shown->currentIndex(), 0);
  EXPECT_EQ(players.size(), 1u) << "no new player while nobody sees the band";

  host->show();
  ASSERT_TRUE(waitFor([&] { return shown->currentIndex() == 1; }));

  // A still banner's pause does not run while hidden, and starts over when seen again.
  host->hide();
  clock.advance(60000);
  QTest::qWait(20);
  EXPECT_EQ(shown->currentIndex(), 1);
  host->show();
  clock.advance(4999);
  EXPECT_EQ(shown->currentIndex(), 1);
  clock.advance(1);
  ASSERT_TRUE(waitFor([&] { return shown->currentIndex() == 0; }));
}

TEST_F(HomeBannerTest, APreviewHiddenBeforeItsPauseEndsPlaysOnlyOnceSeenAgain) {
  startupReady.setValue(true);
  auto shown = band(Json::array({banner("一", "http://127.0.0.1:9/a.mp4"), banner("二", "")}));
  ASSERT_TRUE(waitFor([&] { return shown->preview(0)->isPlayerReady(); }));
  clock.advance(2000);
  host->hide();
  clock.advance(10000);
  QTest::qWait(20);
  EXPECT_FALSE(shown->preview(0)->showsVideo());
  EXPECT_EQ(players[0]->count(Op::Play), 0);
  host->show();
  clock.advance(2999);
  EXPECT_FALSE(shown->preview(0)->showsVideo());
  clock.advance(1);
  EXPECT_TRUE(shown->preview(0)->showsVideo());
  ASSERT_TRUE(waitFor([&] { return players[0]->count(Op::Play) == 1; }));
}

TEST_F(HomeBannerTest, WithOneBannerNothingAdvancesAndTapsOpenIt) {
  startupReady.setValue(true);
  auto shown = band(Json::array({banner("独", "")}));
  clock.advance(60000);
  EXPECT_EQ(shown->currentIndex(), 0);
  EXPECT_EQ(shown->height(), 22 + 546) << "no indicator row under a single banner";
  QTest::mouseClick(shown->carousel(), Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["name"], "独");
}

TEST_F(HomeBannerTest, TheSlidesPictureIsScaledOnceNotOnEveryPaint) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  QImage picture(64, 36, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  service.setReply("GET", QStringLiteral("/banner.png"),
                   testing::FakeReply{200, {{"Content-Type", "image/png"}}, png});
  Json record = banner("画", "");
  record["image_url"] = service.url("/banner.png").toStdString();
  band(Json::array({record}));
  auto* slide = host->findChild<BannerPreviewVideo*>();
  ASSERT_NE(slide, nullptr);
  ASSERT_TRUE(waitFor([&] { return slide->hasImage(); }));
  EXPECT_TRUE(testing::repaintsWithoutScaling(*slide));
}

TEST_F(HomeBannerTest, ALargePictureIsHeldAtTheSlidesSizeAndDrawnAgainForANewSizeWithoutARequest) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  const QByteArray& body = testing::largePngBody();
  service.setReply("GET", QStringLiteral("/large.png"),
                   testing::FakeReply{200, {{"Content-Type", "image/png"}}, body});
  const QString url = service.url("/large.png");
  Json record = banner("大", "");
  record["image_url"] = url.toStdString();
  HomeBannerBand* created = band(Json::array({record}));
  auto* slide = host->findChild<BannerPreviewVideo*>();
  ASSERT_NE(slide, nullptr);
  auto* picture = slide->findChild<LaidOutNetworkImage*>();
  ASSERT_NE(picture, nullptr);
  // Decoding a picture this large takes seconds on a busy machine: the waits
  // end on the slide holding it, with a limit far beyond that.
  ASSERT_TRUE(QTest::qWaitFor([&] { return slide->hasImage() && picture->showsCurrentBox(); },
                                 kPictureLimitMs));
  const auto pixelsOf = [&] { return (QSizeF(slide->size()) * slide->devicePixelRatioF()).toSize(); };
  const auto boxBytes = [](const QSize& box) { return qint64(box.width()) * box.height() * 4; };
  const QSize first = pixelsOf();
  EXPECT_LE(images.pictureBytes(), boxBytes(first));
  EXPECT_LE(images.cachedBytes(), body.size() + boxBytes(first));
  EXPECT_FALSE(images.cached(url, first).isNull());

  created->resize(1000, 500);
  const QSize second = pixelsOf();
  ASSERT_NE(second, first);
  ASSERT_TRUE(QTest::qWaitFor([&] { return picture->showsCurrentBox(); }, kPictureLimitMs));
  EXPECT_FALSE(images.cached(url, second).isNull());
  EXPECT_EQ(service.requestsTo(QStringLiteral("/large.png")).size(), 1) << "drawn from the kept body";
  EXPECT_LE(images.cachedBytes(), body.size() + boxBytes(second)) << "the first size is let go";
}

TEST_F(HomeBannerTest, ABandClosedWhileAnOpenIsHeldTouchesNothing) {
  holdNextOpen = true;
  startupReady.setValue(true);
  band(Json::array({banner("一", "http://127.0.0.1:9/a.mp4"), banner("二", "")}));
  ASSERT_EQ(players.size(), 1u);
  QPointer<FakeMediaPlayer> player = players[0];
  host.reset();
  EXPECT_TRUE(!player || player->isReleased());
  if (player) player->proceed(Op::Open);
  clock.advance(10000);
  QTest::qWait(20);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(clock.pending(), 0);
}

// A preview that shows no progress once its pause has passed (its open, its
// player or its stream hangs) holds the band no longer than the stall limit;
// one that keeps moving holds it as long as it plays.
TEST_F(HomeBannerTest, APreviewThatStopsMovingIsPassedOver) {
  constexpr qint64 kStall = 15000;
  struct Case {
    const char* name;
    bool holdOpen;
    int progressReports;  // one every 5 s after the pause
  };
  const Case cases[] = {
      {"the open never ends", true, 0},
      {"opened, no frame ever comes", false, 0},
      {"moving for a while, then stuck", false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    players.clear();
    startupReady.setValue(true);
    holdNextOpen = c.holdOpen;
    auto shown = band(Json::array({banner("一", "http://127.0.0.1:9/a.mp4"), banner("二", "")}));
    ASSERT_EQ(players.size(), 1u);
    if (!c.holdOpen) ASSERT_TRUE(waitFor([&] { return shown->preview(0)->isPlayerReady(); }));
    clock.advance(3000);
    ASSERT_TRUE(shown->preview(0)->showsVideo());
    for (int report = 1; report <= c.progressReports; ++report) {
      clock.advance(5000);
      players[0]->reportPosition(std::chrono::seconds(5 * report));
    }
    clock.advance(kStall - 1);
    QTest::qWait(20);
    EXPECT_EQ(shown->currentIndex(), 0);
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return shown->currentIndex() == 1; }));
    EXPECT_TRUE(!players[0] || players[0]->isReleased());
  }
}

// The order of a visit to another page (the live page) under load: the band is
// left while its preview still opens or plays, and seen again later.
TEST_F(HomeBannerTest, ABandSeenAgainMovesOnFromAPreviewThatHangsAfterTheVisit) {
  struct Case {
    const char* name;
    bool holdOpen;  // the open still runs when the page is left
    bool openEndsWhileAway;
  };
  const Case cases[] = {
      {"left while playing; the stream never moves again", false, false},
      {"left while opening; the open ends away, nothing plays", true, true},
      {"left while opening; the open never ends", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    players.clear();
    startupReady.setValue(true);
    holdNextOpen = c.holdOpen;
    auto shown = band(Json::array({banner("一", "http://127.0.0.1:9/a.mp4"), banner("二", "")}));
    if (!c.holdOpen) {
      ASSERT_TRUE(waitFor([&] { return shown->preview(0)->isPlayerReady(); }));
      clock.advance(3000);
      ASSERT_TRUE(waitFor([&] { return players[0]->state().playing; }));
      players[0]->reportPosition(std::chrono::seconds(1));
    } else {
      clock.advance(1000);
    }

    host->hide();
    clock.advance(90000);
    if (c.openEndsWhileAway) players[0]->proceed(Op::Open);
    QTest::qWait(20);
    EXPECT_EQ(shown->currentIndex(), 0) << "nothing moves while away";

    host->show();
    clock.advance(3000);
    EXPECT_EQ(shown->currentIndex(), 0);
    clock.advance(15000);
    ASSERT_TRUE(waitFor([&] { return shown->currentIndex() == 1; }));
    EXPECT_TRUE(!players[0] || players[0]->isReleased());
  }
}

}  // namespace
}  // namespace vorn
