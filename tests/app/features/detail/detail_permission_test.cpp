#include "app/features/detail/detail_test_support.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

class DetailPermissionTest : public DetailScreenTest {
 public:
  void SetUp() override {
    DetailScreenTest::SetUp();
    serveDetail(Json::array({sourceWith("free-line", 3, "free"), sourceWith("login-line", 3, "LOGIN"),
                             sourceWith("vip-line", 3, "vip")}));
    setStored("desktop_auto_play", false);
  }

  void serveGuestConfig(Json config) {
    router->setOverride("GET", QStringLiteral("/api/guest/config"),
                        FakeReply::json(ok({{"guest_config", std::move(config)}})));
  }

  // A page of its own video on the source of that code, started by hand.
  DetailScreen& startOn(const char* code) {
    Json video = videoMap(++videoId);
    video["sourceCode"] = code;
    DetailScreen& screen = openLoaded(video);
    expectValue(screen.playVideo());
    return screen;
  }

  qint64 videoId = 9000;
};

enum class Who { guest, member, vip };

// A start on a source, and what the page answers.
struct PermissionCase {
  const char* name;
  Who who;
  const char* source;
  const char* guestConfig;  // nullptr: the service's own
  int freeUsed;
  const char* title;  // nullptr: it plays
  QStringList buttons;
};

const QStringList kLoginButtons{"permissionLoginButton", "permissionCloseButton"};
const QStringList kVipButtons{"permissionMobileButton", "permissionRefreshVipButton",
                              "permissionCloseButton"};
const QStringList kUnlockButtons{"permissionUnlockButton", "permissionCloseButton"};

class DetailPermissionTableTest : public DetailPermissionTest {
 public:
  void check(const PermissionCase& c) {
    if (c.guestConfig) {
      serveGuestConfig(Json::parse(c.guestConfig));
    } else {
      router->clearOverride("GET", QStringLiteral("/api/guest/config"));
    }
    setStored("guest_free_used", c.freeUsed);
    if (c.who != Who::guest) signInAs(QStringLiteral("user%1").arg(videoId), c.who == Who::vip);
    DetailScreen& screen = startOn(c.source);
    EXPECT_EQ(screen.state().isPlaying, c.title == nullptr) << c.name;
    if (c.title) {
      EXPECT_EQ(label("permissionTitle")->text(), QString::fromUtf8(c.title)) << c.name;
      EXPECT_EQ(overlayButtons(), c.buttons) << c.name;
    } else {
      EXPECT_FALSE(screen.state().permissionMessage) << c.name;
    }
    if (c.who != Who::guest) signOut();
  }
};

TEST_F(DetailPermissionTableTest, SignedInUsersByLevelAndVip) {
  const PermissionCase cases[] = {
      {"member, login", Who::member, "login-line", nullptr, 0, nullptr, {}},
      {"member, vip", Who::member, "vip-line", nullptr, 0, "VIP专享线路", kVipButtons},
      {"vip, vip", Who::vip, "vip-line", nullptr, 0, nullptr, {}},
      {"member, tv_vip_only", Who::member, "free-line", R"({"tv_vip_only": true})", 0,
       "VIP专享线路", kVipButtons},
      {"vip, tv_vip_only", Who::vip, "free-line", R"({"tv_vip_only": true})", 0, nullptr, {}},
      {"a member ignores the guest quota", Who::member, "free-line", nullptr, 3, nullptr, {}},
  };
  for (const PermissionCase& c : cases) check(c);
}

TEST_F(DetailPermissionTableTest, GuestsByLevelConfigurationAndQuota) {
  const PermissionCase cases[] = {
      {"guest, free", Who::guest, "free-line", nullptr, 0, nullptr, {}},
      {"guest, login", Who::guest, "login-line", nullptr, 0, "需要登录", kLoginButtons},
      {"guest, vip", Who::guest, "vip-line", nullptr, 0, "VIP专属线路", kLoginButtons},
      {"guest, tv_vip_only", Who::guest, "free-line", R"({"tv_vip_only": true})", 0, nullptr, {}},
      {"guests off", Who::guest, "free-line", R"({"enabled": false})", 0, "请先登录",
       kLoginButtons},
      {"enabled 0", Who::guest, "free-line", R"({"enabled": 0})", 0, nullptr, {}},
      {"enabled \"false\"", Who::guest, "free-line", R"({"enabled": "false"})", 0, nullptr, {}},
      {"free views as text", Who::guest, "free-line", R"({"free_videos_count": "5"})", 4, nullptr,
       {}},
      {"free views unreadable", Who::guest, "free-line", R"({"free_videos_count": "many"})", 3,
       "观看次数已用完", kUnlockButtons},
  };
  for (const PermissionCase& c : cases) check(c);
}

TEST_F(DetailPermissionTest, TheOverlaysTextIsLightOnItsDarkShadeInTheLightThemeToo) {
  theme.setMode(ThemeMode::light);
  serveDetail(Json::array({sourceWith("free-line", 0)}));
  DetailScreen& screen = openLoaded(videoMap(9500));
  expectValue(screen.playVideo());
  auto* overlay = page->findChild<QWidget*>(QStringLiteral("permissionOverlay"));
  ASSERT_TRUE(overlay);
  const QImage shot = overlay->grab().toImage();
  for (const char* name : {"permissionTitle", "permissionMessage", "permissionIcon"}) {
    const QRect box(label(name)->mapTo(overlay, QPoint(0, 0)), label(name)->size());
    int lightest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) {
        lightest = std::max(lightest, qGray(shot.pixel(x * shot.width() / overlay->width(),
                                                       y * shot.height() / overlay->height())));
      }
    }
    EXPECT_GT(lightest, 150) << name << ": it must show on the shade";
  }
}

TEST_F(DetailPermissionTest, NoEpisodeToPlayOffersOnlyClose) {
  serveDetail(Json::array({sourceWith("free-line", 0)}));
  DetailScreen& screen = openLoaded(videoMap(9500));
  expectValue(screen.playVideo());
  EXPECT_EQ(label("permissionTitle")->text(), QStringLiteral("无法播放"));
  EXPECT_EQ(label("permissionMessage")->text(), QStringLiteral("当前播放内容不存在，请稍后重试。"));
  EXPECT_EQ(overlayButtons(), QStringList{"permissionCloseButton"});
  button("permissionCloseButton")->click();
  EXPECT_FALSE(screen.state().permissionMessage);
  EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("permissionOverlay")));
}

TEST_F(DetailPermissionTest, ClosingTheSignInPageWithoutSigningInStartsNothing) {
  DetailScreen& screen = startOn("login-line");
  ASSERT_TRUE(button("permissionLoginButton"));
  button("permissionLoginButton")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loginPagesOpened == 1; }, testing::kWaitLimitMs));
  QTest::qWait(50);
  EXPECT_FALSE(screen.state().permissionMessage);
  EXPECT_FALSE(screen.state().isPlaying);
}

TEST_F(DetailPermissionTest, TheVipRefreshRetriesWithTheNewStatus) {
  signInAs(QStringLiteral("member"));
  DetailScreen& screen = startOn("vip-line");
  ASSERT_EQ(label("permissionTitle")->text(), QStringLiteral("VIP专享线路"));

  // Still not a member: the page says the status has not arrived yet.
  button("permissionRefreshVipButton")->click();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return label("permissionTitle") &&
                   label("permissionTitle")->text() == QStringLiteral("会员线路"); }, testing::kWaitLimitMs));
  EXPECT_EQ(label("permissionMessage")->text(),
            QStringLiteral("会员状态尚未同步，请在手机端完成广告领取后再刷新。"));

  catalogue->accounts().account(userIds.at(QStringLiteral("member")))->vipExpiresAt =
      QDateTime::currentDateTimeUtc().addDays(30);
  button("permissionRefreshVipButton")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().isPlaying; }, testing::kWaitLimitMs));
  EXPECT_FALSE(screen.state().permissionMessage);

  // A failing status request keeps the last known status.
  router->setOverride("GET", QStringLiteral("/api/vip/status"), FakeReply::empty(500));
  DetailScreen& next = startOn("vip-line");
  EXPECT_TRUE(next.state().isPlaying);
}

TEST_F(DetailPermissionTest, ManyReportsOfOnePlaybackCountOneView) {
  DetailScreen& screen = startOn("free-line");
  ASSERT_TRUE(screen.state().isPlaying);
  FakeMediaPlayer* player = fakePlayer(screen);
  for (int at = 1; at <= 20; ++at) player->reportPosition(std::chrono::milliseconds(at * 100));
  settle(screen);
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored("guest_free_used") == Json(1); }, testing::kWaitLimitMs));
  QTest::qWait(100);
  EXPECT_EQ(stored("guest_free_used"), Json(1));
  EXPECT_EQ(screen.state().guestFreeUsed, 1);
  EXPECT_EQ(screen.guestRemainingCount(), 2);

  // A new playback counts again.
  expectValue(screen.playVideo());
  player->reportPosition(std::chrono::milliseconds(5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored("guest_free_used") == Json(2); }, testing::kWaitLimitMs));
}

TEST_F(DetailPermissionTest, AnExpiredUnlockIsRemovedAtStart) {
  struct Case {
    int minutesAgo;
    bool plays;
  };
  for (const Case c : {Case{61, false}, Case{59, true}}) {
    const QDateTime unlocked =
        QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch())
                .count(),
            Qt::UTC)
            .addSecs(-60 * c.minutesAgo);
    setStored("guest_free_used", 3);
    setStored("guest_watch_count", 2);
    setStored("guest_unlock_time", unlocked.toString(Qt::ISODateWithMs).toStdString());
    DetailScreen& screen = startOn("free-line");
    EXPECT_EQ(screen.state().isPlaying, c.plays) << c.minutesAgo;
    if (c.plays) {
      EXPECT_EQ(stored("guest_watch_count"), Json(2));
      fakePlayer(screen)->reportPosition(std::chrono::milliseconds(3000));
      ASSERT_TRUE(QTest::qWaitFor([&] { return stored("guest_watch_count") == Json(1); }, testing::kWaitLimitMs));
    } else {
      EXPECT_FALSE(stored("guest_watch_count"));
      EXPECT_FALSE(stored("guest_unlock_time"));
      EXPECT_EQ(label("permissionTitle")->text(), QStringLiteral("观看次数已用完"));
    }
  }
}

TEST_F(DetailPermissionTest, TheUnlockDialogLeadsToSignIn) {
  setStored("guest_free_used", 3);
  DetailScreen& screen = startOn("free-line");
  button("permissionUnlockButton")->click();
  QPushButton* later = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (later = screen.findChild<QPushButton*>("guestUnlockLaterButton")); }, testing::kWaitLimitMs));
  EXPECT_EQ(screen.findChild<QLabel*>("guestUnlockDialogText")->text(),
            QStringLiteral("Windows端暂未接入激励广告，请在手机端观看完整广告解锁。解锁权限同步后可在PC端继续观看。"));
  later->click();
  QTest::qWait(50);
  EXPECT_EQ(loginPagesOpened, 0);
  EXPECT_TRUE(screen.state().permissionMessage);

  button("permissionUnlockButton")->click();
  QPushButton* login = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (login = screen.findChild<QPushButton*>("guestUnlockLoginButton")); }, testing::kWaitLimitMs));
  login->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loginPagesOpened == 1; }, testing::kWaitLimitMs));
  EXPECT_FALSE(screen.state().permissionMessage);
}

}  // namespace
}  // namespace vorn::testing
