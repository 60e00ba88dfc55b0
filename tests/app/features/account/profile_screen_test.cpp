// The profile face: signed-out and signed-in faces, the VIP readings, the
// avatar letter, the widths, sign-in and sign-out.
#include <time.h>

#include <QKeyEvent>
#include <QBuffer>
#include <QLayout>

#include "app/features/account/profile_rules.h"
#include "profile_test_support.h"

namespace vorn::testing {
namespace {

using namespace std::chrono;

class ProfilePageTest : public ProfileScreenTest {};

QString labelText(const QWidget* page, const char* name) {
  auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QStringLiteral("<missing>");
}

QString pillText(const QWidget* page, const char* name) {
  auto* pill = page->findChild<StatusPill*>(QString::fromLatin1(name));
  return pill ? pill->text() : QStringLiteral("<missing>");
}

QString nameText(const QWidget* page) {
  auto* name = page->findChild<ElidedLabel*>(QStringLiteral("profileName"));
  return name ? name->text() : QStringLiteral("<missing>");
}

TEST_F(ProfilePageTest, SignedOutFaceOffersSignIn) {
  ProfileScreen* page = makePage();
  EXPECT_EQ(labelText(page, "profileTitle"), QStringLiteral("我的"));
  EXPECT_EQ(labelText(page, "profileGreeting"), QStringLiteral("登录 澜屿视频，开启完整体验"));
  EXPECT_EQ(nameText(page), QStringLiteral("未登录"));
  EXPECT_EQ(pillText(page, "profileSignInPill"), QStringLiteral("登录后同步数据"));
  EXPECT_EQ(pillText(page, "profileVipPill"), QStringLiteral("登录后查看"));
  EXPECT_NE(child(page, QStringLiteral("profileLoginButton")), nullptr);
  EXPECT_EQ(tileSubtitle(page, QStringLiteral("profileOverviewUserId")), QStringLiteral("登录后显示"));
  EXPECT_EQ(tileSubtitle(page, QStringLiteral("profileOverviewVip")), QStringLiteral("登录后查看"));
  EXPECT_EQ(tileSubtitle(page, QStringLiteral("profileOverviewSync")), QStringLiteral("登录后开启"));
  EXPECT_EQ(child(page, QStringLiteral("profileMenuLogout")), nullptr);
  auto* avatar = child<ProfileAvatar>(page, QStringLiteral("profileAvatar"));
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(avatar->letter().isEmpty());  // the person icon

  const int reloads = page->reloadCount();
  click(page, QStringLiteral("profileMenuAccount"));
  EXPECT_TRUE(eventually([&] { return *loginOpens == 1; }));
  EXPECT_TRUE(eventually([&] { return page->reloadCount() > reloads; }));
  click(page, QStringLiteral("profileLoginButton"));
  EXPECT_TRUE(eventually([&] { return *loginOpens == 2; }));
  EXPECT_EQ(child(page, QStringLiteral("accountDialog")), nullptr);
}

TEST_F(ProfilePageTest, SignedInFaceFollowsTheSession) {
  int historyOpens = 0;
  int favoriteOpens = 0;
  ProfileScreenInputs inputs;
  inputs.onOpenHistory = [&] { ++historyOpens; };
  inputs.onOpenFavorites = [&] { ++favoriteOpens; };
  ProfileScreen* page = makePage(std::move(inputs));
  signIn(page);
  EXPECT_EQ(labelText(page, "profileGreeting"), QStringLiteral("欢迎回来"));
  EXPECT_EQ(nameText(page), QStringLiteral("星河会员"));
  EXPECT_EQ(pillText(page, "profileSignInPill"), QStringLiteral("已登录"));
  EXPECT_EQ(pillText(page, "profileVipPill"), QStringLiteral("VIP 会员"));
  EXPECT_EQ(child(page, QStringLiteral("profileLoginButton")), nullptr);
  EXPECT_NE(child(page, QStringLiteral("profileMenuLogout")), nullptr);
  EXPECT_EQ(tileSubtitle(page, QStringLiteral("profileOverviewUserId")),
            QString::number(accountId("vip")));
  EXPECT_EQ(tileSubtitle(page, QStringLiteral("profileOverviewSync")),
            QStringLiteral("收藏与历史自动同步"));
  EXPECT_TRUE(tileSubtitle(page, QStringLiteral("profileShortcutVip"))
                  .startsWith(QStringLiteral("有效期至 2099-12-3")));
  auto* avatar = child<ProfileAvatar>(page, QStringLiteral("profileAvatar"));
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(avatar->letter(), QStringLiteral("星"));
  EXPECT_TRUE(eventually([&] { return avatar->hasFailed(); })) << "no image there: the letter";
  EXPECT_FALSE(avatar->showsImage());

  // The avatar once the service has its picture.
  QImage picture(64, 64, QImage::Format_ARGB32);
  picture.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  service.setReply("GET", QStringLiteral("/posters/avatar-5.png"),
                   FakeReply::text(png, 200, "image/png"));
  images.clear();
  expectValue(page->loadUserInfo());
  avatar = child<ProfileAvatar>(page, QStringLiteral("profileAvatar"));
  ASSERT_NE(avatar, nullptr);
  EXPECT_TRUE(eventually([&] { return avatar->showsImage(); }));

  click(page, QStringLiteral("profileShortcutHistory"));
  click(page, QStringLiteral("profileShortcutFavorites"));
  EXPECT_EQ(historyOpens, 1);
  EXPECT_EQ(favoriteOpens, 1);
}

TEST_F(ProfilePageTest, VipReadingsFollowFlagExpiryAndClock) {
  ProfileScreen* page = makePage();
  signIn(page);
  const system_clock::time_point now = *clock.now;
  const auto ms = [](system_clock::time_point t) {
    return duration_cast<milliseconds>(t.time_since_epoch()).count();
  };
  const QString future13 = QString::number(ms(now + hours(48)));
  const QString futureDate =
      profile_rules::localDateText(QDateTime::fromMSecsSinceEpoch(ms(now + hours(48))));
  const QString past = QStringLiteral("2001-02-03T04:05:06Z");
  struct Case {
    Json flag;
    QString expiry;
    QString pill, shortcut, overview;
  };
  const Case cases[] = {
      {true, QString(), "VIP 会员", "会员有效，查看会员权益", "VIP 生效中"},
      {true, "abc", "VIP 会员", "会员有效，查看会员权益", "VIP 生效中"},
      {true, future13, "VIP 会员", "有效期至 " + futureDate, "有效期至 " + futureDate},
      {true, past, "会员已过期", "会员已过期，重新开通权益", "会员已过期"},
      {false, future13, "暂未开通", "解锁更多观影权益", "暂未开通"},
      {false, past, "暂未开通", "解锁更多观影权益", "暂未开通"},
  };
  for (const Case& c : cases) {
    setVip(page, c.flag, c.expiry);
    const std::string label = c.flag.dump() + " " + c.expiry.toStdString();
    EXPECT_EQ(pillText(page, "profileVipPill"), c.pill) << label;
    EXPECT_EQ(tileSubtitle(page, QStringLiteral("profileShortcutVip")), c.shortcut) << label;
    EXPECT_EQ(tileSubtitle(page, QStringLiteral("profileOverviewVip")), c.overview) << label;
  }

  // An expiry at this very instant is neither active nor expired.
  setVip(page, true, QString::number(ms(now)));
  EXPECT_FALSE(page->isVip());
  EXPECT_FALSE(page->isVipExpired());
  EXPECT_EQ(pillText(page, "profileVipPill"), QStringLiteral("暂未开通"));
  *clock.now = now + milliseconds(1);
  EXPECT_TRUE(page->isVipExpired());
  *clock.now = now - milliseconds(1);
  EXPECT_TRUE(page->isVip());
}

// Sets the process's time zone for one scope.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) : previous_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZoneScope() {
    if (had_) {
      qputenv("TZ", previous_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }

 private:
  QByteArray previous_;
  bool had_;
};

TEST(ProfileRulesTest, ExpiryDateIsTheLocalDate) {
  const QString expiry = QStringLiteral("2030-01-01T00:00:00Z");
  {
    TimeZoneScope zone("Asia/Shanghai");
    EXPECT_EQ(profile_rules::localDateText(*profile_rules::vipExpireDate(expiry)),
              QStringLiteral("2030-01-01"));
  }
  {
    TimeZoneScope zone("America/Los_Angeles");
    EXPECT_EQ(profile_rules::localDateText(*profile_rules::vipExpireDate(expiry)),
              QStringLiteral("2029-12-31"));
  }
  EXPECT_FALSE(profile_rules::vipExpireDate(QStringLiteral("  ")).has_value());
  EXPECT_FALSE(profile_rules::vipExpireDate(QStringLiteral("abc")).has_value());
  EXPECT_EQ(profile_rules::vipExpireDate(QStringLiteral("1700000000000"))->toMSecsSinceEpoch(),
            1'700'000'000'000);
  EXPECT_EQ(profile_rules::vipExpireDate(QStringLiteral("1700000000"))->toMSecsSinceEpoch(),
            1'700'000'000'000);
}

TEST(ProfileRulesTest, VipFlagReadsBooleansOnesAndTrueTexts) {
  const struct {
    Json value;
    bool flag;
  } cases[] = {{true, true},   {false, false},  {1, true},       {2, false}, {0, false},
               {"TRUE", true}, {"true", true},  {"yes", false},  {"1", false},
               {nullptr, false}};
  for (const auto& c : cases) EXPECT_EQ(profile_rules::vipFlagOf(c.value), c.flag) << c.value.dump();
}

TEST(ProfileRulesTest, AvatarLetterIsTheFirstUserPerceivedCharacter) {
  const struct {
    QString name;
    QString letter;
  } cases[] = {
      {QStringLiteral("澜屿视频 用户"), QStringLiteral("澜")},
      {QStringLiteral("e\u0301cole"), QStringLiteral("E\u0301")},
      {QStringLiteral("\U0001F1E8\U0001F1F3 fan"), QStringLiteral("\U0001F1E8\U0001F1F3")},
      {QStringLiteral("  bob "), QStringLiteral("B")},
      {QStringLiteral("   "), QStringLiteral("U")},
  };
  for (const auto& c : cases) EXPECT_EQ(profile_rules::avatarLetter(c.name), c.letter) << c.name.toStdString();
}

TEST_F(ProfilePageTest, BlankNicknameShowsTheDefaultName) {
  ProfileScreen* page = makePage();
  signIn(page);
  storePreference(*windows.main.preferences, "auth_nickname", "   ");
  expectValue(page->loadUserInfo());
  EXPECT_EQ(nameText(page), QStringLiteral("澜屿视频 用户"));
  EXPECT_EQ(page->avatarText(), QStringLiteral("澜"));
}

TEST_F(ProfilePageTest, LayoutFollowsTheWidths) {
  ProfileScreen* page = makePage();
  struct Case {
    int width, breakpoint, wide, narrow, expected;
  };
  const Case cases[] = {{559, 560, 3, 2, 2}, {560, 560, 3, 2, 3}, {559, 560, 3, 1, 1},
                        {560, 560, 3, 1, 3}, {719, 720, 2, 1, 1}, {720, 720, 2, 1, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(ResponsiveGrid::columnsFor(c.width, c.breakpoint, c.wide, c.narrow), c.expected)
        << c.width;
  }
  auto* hero = child<ProfileHeroFrame>(page, QStringLiteral("profileHero"));
  ASSERT_NE(hero, nullptr);
  hero->resize(559, hero->height());
  EXPECT_TRUE(hero->isActionBelow());
  hero->resize(560, hero->height());
  EXPECT_FALSE(hero->isActionBelow());
  auto* shortcuts = child<ResponsiveGrid>(page, QStringLiteral("profileShortcuts"));
  ASSERT_NE(shortcuts, nullptr);
  shortcuts->resize(559, shortcuts->height());
  EXPECT_EQ(shortcuts->columns(), 2);
  shortcuts->resize(560, shortcuts->height());
  EXPECT_EQ(shortcuts->columns(), 3);

  auto* content = child(page, QStringLiteral("profileContent"));
  ASSERT_NE(content, nullptr);
  page->resize(719, 700);
  EXPECT_EQ(content->layout()->contentsMargins().left(), 18);
  page->resize(720, 700);
  EXPECT_EQ(content->layout()->contentsMargins().left(), 32);
}

TEST_F(ProfilePageTest, SignOutAsksFirst) {
  ProfileScreen* page = makePage();
  signIn(page);
  click(page, QStringLiteral("profileMenuLogout"));
  ModalOverlay* ask = dialog(page, QStringLiteral("profileLogoutDialog"));
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(labelText(ask, "profileLogoutDialogText"), QStringLiteral("退出后将停止当前账号的云端同步。"));
  click(ask, QStringLiteral("profileLogoutCancel"));
  ASSERT_TRUE(closed(page, QStringLiteral("profileLogoutDialog")));
  QTest::qWait(50);
  EXPECT_TRUE(page->isSignedIn());
  EXPECT_EQ(requests(profile_scripts::kLogoutPath), 0);

  click(page, QStringLiteral("profileMenuLogout"));
  ask = dialog(page, QStringLiteral("profileLogoutDialog"));
  ASSERT_NE(ask, nullptr);
  click(ask, QStringLiteral("profileLogoutConfirm"));
  EXPECT_TRUE(eventually([&] { return lastMessage() == QStringLiteral("已退出登录"); }));
  EXPECT_FALSE(page->isSignedIn());
  EXPECT_EQ(nameText(page), QStringLiteral("未登录"));
  EXPECT_EQ(messages->size(), 1);
}

TEST_F(ProfilePageTest, ASignOutWhoseLocalClearFailsSaysSoAndStaysSignedIn) {
  ProfileScreen* page = makePage();
  signIn(page);
  breakStoreFile(windows.folder.storePath());
  click(page, QStringLiteral("profileMenuLogout"));
  ModalOverlay* ask = dialog(page, QStringLiteral("profileLogoutDialog"));
  ASSERT_NE(ask, nullptr);
  click(ask, QStringLiteral("profileLogoutConfirm"));
  ASSERT_TRUE(eventually([&] { return !messages->empty(); }));
  EXPECT_TRUE(lastMessage().contains(QStringLiteral("退出登录失败"))) << lastMessage().toStdString();
  EXPECT_TRUE(page->isSignedIn());
}

TEST_F(ProfilePageTest, PageGoneDuringSignOutShowsNothing) {
  keepHeldRequestsWaiting();
  ProfileScreen* page = makePage();
  signIn(page);
  auto gate = hold("POST", profile_scripts::kLogoutPath);
  click(page, QStringLiteral("profileMenuLogout"));
  ModalOverlay* ask = dialog(page, QStringLiteral("profileLogoutDialog"));
  ASSERT_NE(ask, nullptr);
  click(ask, QStringLiteral("profileLogoutConfirm"));
  ASSERT_TRUE(eventually([&] { return requests(profile_scripts::kLogoutPath) == 1; }));
  delete page;
  gate->open();
  EXPECT_TRUE(eventually([&] { return !mainAuth().isLoggedIn(); }));
  QTest::qWait(50);
  EXPECT_TRUE(messages->isEmpty());
}

}  // namespace
}  // namespace vorn::testing
