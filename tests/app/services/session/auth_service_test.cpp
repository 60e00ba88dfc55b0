#include "app/services/session/auth_service.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

#include "app/services/log/diagnostic_log_test_support.h"
#include "app/services/session/session_background_services.h"
#include "app/services/session/session_test_support.h"
#include "app/services/session/token_protector.h"
#include "app/services/session/vip_status_source.h"
#include "app/utils/token_fingerprint.h"
#include "platform/async/delay.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using platform::StateError;
using platform::TimeoutError;
using testing::expectFailure;
using testing::expectValue;
using testing::facadeOf;
using testing::fieldsOf;
using testing::Json;
using testing::linesWith;
using testing::TwoWindows;
using testing::waitForOutcome;

using testing::storePreference;

QString fp(const char* token) { return tokenFingerprint(QString::fromUtf8(token)); }

class AuthServiceTest : public ::testing::Test {
 protected:
  TwoWindows windows;
  AuthService& mainAuth() { return *windows.main.auth; }
  AuthService& playerAuth() { return *windows.player.auth; }
  DesktopPreferences& mainPreferences() { return *windows.main.preferences; }
  DesktopPreferences& playerPreferences() { return *windows.player.preferences; }
  SharedPreferences mainStore() { return facadeOf(mainPreferences()); }

  void signIn(const char* access, const char* refresh, const char* userId = nullptr) {
    if (userId) storePreference(mainPreferences(), "auth_user_id", userId);
    expectValue(mainAuth().init());
    expectValue(playerAuth().init());
    expectValue(mainAuth().saveTokens(access, refresh));
  }
};

TEST_F(AuthServiceTest, TheAccountRuleHoldsForMemoryAndStore) {
  struct Case {
    const char* accessToken;  // null: absent
    const char* userId;
    QString account;
  };
  const Case cases[] = {
      {"access", " 42 ", "42"},
      {"access", nullptr, "token:" + fp("access")},
      {" access ", "  ", "token:" + fp("access")},
      {nullptr, "42", "guest"},
      {"   ", "42", "guest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account.toStdString());
    const std::optional<QString> token =
        c.accessToken ? std::optional<QString>(c.accessToken) : std::nullopt;
    const std::optional<QString> user = c.userId ? std::optional<QString>(c.userId) : std::nullopt;
    EXPECT_EQ(AuthSession::accountOf(token, user), c.account);

    // The same rule over a stored state, read by both windows.
    for (const char* key : {"auth_token", "auth_user_id"}) {
      expectValue(mainPreferences().remove(key));
    }
    if (c.accessToken) storePreference(mainPreferences(), "auth_token", c.accessToken);
    if (c.userId) storePreference(mainPreferences(), "auth_user_id", c.userId);
    for (AuthService* auth : {&mainAuth(), &playerAuth()}) {
      expectValue(auth->reloadFromStorage());
      EXPECT_EQ(auth->currentSession().account, c.account);
      EXPECT_TRUE(auth->matchesPreferences(auth->currentSession(), mainStore()));
    }
  }
}

TEST_F(AuthServiceTest, AStoreWithoutSessionIdGetsOneAndKeepsIt) {
  EXPECT_EQ(mainAuth().sessionId(), "guest");
  const AuthSession guestBefore{"guest", "some_id"};
  EXPECT_FALSE(mainAuth().matchesPreferences(guestBefore, mainStore()));
  EXPECT_TRUE(mainAuth().matchesPreferences({"guest", "legacy"}, mainStore()));

  expectValue(playerAuth().reloadFromStorage());
  const QString id = playerAuth().sessionId();
  EXPECT_TRUE(QRegularExpression("^\\d{16}_\\d+$").match(id).hasMatch()) << id.toStdString();
  EXPECT_EQ(mainStore().getString("auth_session_id"), id);

  expectValue(playerAuth().reloadFromStorage());
  expectValue(mainAuth().reloadFromStorage());
  EXPECT_EQ(playerAuth().sessionId(), id);
  EXPECT_EQ(mainAuth().sessionId(), id);
}

TEST_F(AuthServiceTest, SavingTokensKeepsTheSessionAndTellsTheOtherWindow) {
  signIn("access-1", "refresh-1", "7");
  const QString session = mainAuth().sessionId();
  int notified = 0;
  QObject::connect(&mainAuth(), &AuthService::authStateVersionChanged, [&notified] { ++notified; });
  const int versionBefore = mainAuth().authStateVersion();

  expectValue(mainAuth().saveTokens("", "refresh-2"));
  EXPECT_EQ(mainAuth().accessToken(), "access-1");
  EXPECT_EQ(mainAuth().refreshToken(), "refresh-2");
  EXPECT_EQ(mainAuth().authStateVersion(), versionBefore + 1);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(mainAuth().sessionId(), session);
  ASSERT_FALSE(windows.mainBroadcasts.sent.empty());
  EXPECT_EQ(windows.mainBroadcasts.sent.back().accessToken, "access-1");
  EXPECT_EQ(windows.mainBroadcasts.sent.back().refreshToken, "refresh-2");

  // The player window reloaded on the broadcast and counted the change.
  EXPECT_EQ(playerAuth().refreshToken(), "refresh-2");
  EXPECT_EQ(playerAuth().currentSession(), mainAuth().currentSession());
  EXPECT_GT(playerAuth().authStateVersion(), 0);
}

// A session check reloads without telling anyone. When it is the first to
// read the other window's sign-in (the announcement is still on its way on a
// busy machine), the reload of that announcement still tells this window's
// pages, once: none of them stays with the session before the sign-in.
TEST_F(AuthServiceTest, ASignInASessionCheckReadFirstIsStillAnnouncedByTheReloadAfterIt) {
  expectValue(mainAuth().init());
  expectValue(playerAuth().init());
  const AuthSession guest = playerAuth().currentSession();
  windows.mainBroadcasts.targets.clear();
  expectValue(mainAuth().saveTokens("access-1", "refresh-1"));
  int notified = 0;
  QObject::connect(&playerAuth(), &AuthService::authStateVersionChanged,
                   [&notified] { ++notified; });

  EXPECT_FALSE(expectValue(playerAuth().verifySessionCurrent(guest)));
  EXPECT_EQ(playerAuth().accessToken(), "access-1");
  EXPECT_EQ(notified, 0);
  expectValue(playerAuth().applySyncedTokens());
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(playerAuth().currentSession(), mainAuth().currentSession());
  expectValue(playerAuth().applySyncedTokens());
  EXPECT_EQ(notified, 1);
}

// Pages load the session again with init on every session change, and the
// main window's start path does too. One of those may read the other window's
// sign-in before its announcement arrives: the announcement still tells this
// window's pages, in either window.
TEST_F(AuthServiceTest, ASignInALaterInitReadFirstIsStillAnnouncedByTheReloadAfterIt) {
  struct Direction {
    const char* name;
    AuthService& signing;
    testing::LoopbackBroadcaster& signingBroadcasts;
    AuthService& reading;
  };
  expectValue(mainAuth().init());
  expectValue(playerAuth().init());
  const Direction directions[] = {
      {"main signs in", mainAuth(), windows.mainBroadcasts, playerAuth()},
      {"player signs in", playerAuth(), windows.playerBroadcasts, mainAuth()},
  };
  int round = 0;
  for (const Direction& d : directions) {
    SCOPED_TRACE(d.name);
    ++round;
    d.signingBroadcasts.targets.clear();
    const QString access = QStringLiteral("access-%1").arg(round);
    expectValue(d.signing.saveTokens(access, QStringLiteral("refresh-%1").arg(round)));
    int notified = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &d.reading, &AuthService::authStateVersionChanged, [&notified] { ++notified; });

    expectValue(d.reading.init());
    EXPECT_EQ(d.reading.accessToken(), access);
    EXPECT_EQ(notified, 0);
    expectValue(d.reading.applySyncedTokens());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(d.reading.currentSession(), d.signing.currentSession());
    expectValue(d.reading.init());
    expectValue(d.reading.applySyncedTokens());
    EXPECT_EQ(notified, 1);
    QObject::disconnect(counting);
  }
}

TEST_F(AuthServiceTest, TwoWindowsTakeTheLockInTurnAndSeeEachOthersTokens) {
  expectValue(mainAuth().init());
  expectValue(playerAuth().init());
  windows.mainBroadcasts.targets.clear();
  windows.playerBroadcasts.targets.clear();

  // The player window holds the lock for a while; the main window's change waits.
  std::function<QCoro::Task<void>()> slowSave = [this]() -> QCoro::Task<void> {
    co_await platform::delay(300ms);
    co_await playerAuth().saveTokensUnlocked("player-access", "player-refresh");
  };
  auto first = playerAuth().withTokenLock<void>(slowSave);
  auto second = mainAuth().saveTokens("main-access", "main-refresh");
  expectValue(std::move(first));
  expectValue(std::move(second));

  const QStringList lines = windows.logLines();
  const QStringList acquired = linesWith(lines, "凭据锁已获取");
  ASSERT_EQ(acquired.size(), 2);
  EXPECT_EQ(fieldsOf(acquired[0]).value("windowType", ""), "player");
  EXPECT_EQ(fieldsOf(acquired[1]).value("windowType", ""), "main");
  EXPECT_GE(fieldsOf(acquired[1]).value("waitMs", 0), 280);
  EXPECT_EQ(linesWith(lines, "凭据锁释放开始").size(), 2);

  // The second change won; each window sees the stored tokens after a reload.
  EXPECT_EQ(playerAuth().accessToken(), "player-access");
  expectValue(playerAuth().reloadFromStorage());
  EXPECT_EQ(playerAuth().accessToken(), "main-access");
  EXPECT_EQ(playerAuth().refreshToken(), "main-refresh");

  expectValue(playerAuth().clearTokensIfMatch("main-access"));
  EXPECT_EQ(mainAuth().accessToken(), "main-access");
  expectValue(mainAuth().reloadFromStorage());
  EXPECT_FALSE(mainAuth().isLoggedIn());
  EXPECT_EQ(mainAuth().sessionId(), playerAuth().sessionId());
}

TEST_F(AuthServiceTest, ALockThatIsNeverReleasedEndsTheWaitAtTheLimit) {
  AuthServiceSettings settings;
  settings.tokenLockTimeLimit = 200ms;
  TwoWindows limited(settings);
  testing::HeldFileLock other(limited.main.auth->tokenLockPath());
  ASSERT_TRUE(other.held());

  QElapsedTimer timer;
  timer.start();
  expectFailure<TimeoutError>(limited.main.auth->saveTokens("a", "r"), "凭据锁等待超时");
  EXPECT_LT(timer.elapsed(), 2000);
  const QStringList lines = limited.logLines();
  const QStringList timeouts = linesWith(lines, "凭据锁等待超时");
  ASSERT_EQ(timeouts.size(), 1);
  EXPECT_TRUE(timeouts[0].contains(" [WARN] "));
  EXPECT_EQ(fieldsOf(timeouts[0]).value("limitMs", 0), 200);
  EXPECT_TRUE(linesWith(lines, "凭据保存开始").isEmpty());

  other.release();
  expectValue(limited.main.auth->saveTokens("a", "r"));
  EXPECT_EQ(limited.main.auth->accessToken(), "a");
}

TEST_F(AuthServiceTest, ClearingForAStaleTokenOrSessionChangesNothing) {
  signIn("access-2", "refresh-2", "9");
  const AuthSession session = mainAuth().currentSession();
  const int version = mainAuth().authStateVersion();

  EXPECT_FALSE(expectValue(mainAuth().clearTokensIfMatch("access-1")));
  EXPECT_FALSE(expectValue(playerAuth().clearSessionIfCurrent({"9", "1_1"})));
  EXPECT_EQ(mainAuth().accessToken(), "access-2");
  EXPECT_EQ(mainAuth().currentSession(), session);
  EXPECT_EQ(mainAuth().authStateVersion(), version);
  EXPECT_EQ(expectValue(mainAuth().getAccessToken()), "access-2");

  const QStringList compared = linesWith(windows.logLines(), "条件清理比对");
  ASSERT_EQ(compared.size(), 1);
  EXPECT_TRUE(compared[0].contains(" [WARN] "));
  const Json fields = fieldsOf(compared[0]);
  EXPECT_EQ(fields.value("inputAccessFp", ""), fp("access-1").toStdString());
  EXPECT_EQ(fields.value("currentAccessFp", ""), fp("access-2").toStdString());
  EXPECT_EQ(fields.value("willClear", true), false);
}

TEST_F(AuthServiceTest, SigningOutClearsEveryAuthKeyAndEndsEveryOwner) {
  class Background final : public SessionBackgroundServices {
   public:
    int starts = 0, stops = 0;
    void start() override { ++starts; }
    void stop() override { ++stops; }
  } background;
  mainAuth().setBackgroundServices(&background);
  storePreference(mainPreferences(), "auth_nickname", "nick");
  storePreference(mainPreferences(), "auth_is_vip", true);
  storePreference(mainPreferences(), "device_id", "pc_1_1");
  signIn("access", "refresh", "5");
  mainAuth().startBackgroundServices();
  EXPECT_EQ(background.starts, 1);
  const AuthSession owner = mainAuth().currentSession();

  EXPECT_TRUE(expectValue(mainAuth().clearSessionIfCurrent(owner)));
  EXPECT_EQ(background.stops, 1);
  EXPECT_FALSE(mainAuth().isLoggedIn());
  EXPECT_FALSE(mainAuth().vipFlag());
  EXPECT_NE(mainAuth().sessionId(), owner.sessionId);
  const Json file = windows.storeFile();
  for (const char* key : {"auth_token", "auth_refresh_token", "auth_user_id", "auth_nickname",
                          "auth_is_vip", "auth_vip_expire"}) {
    EXPECT_FALSE(file.contains(key)) << key;
  }
  EXPECT_EQ(file.value("auth_session_id", ""), mainAuth().sessionId().toStdString());
  EXPECT_EQ(file.value("device_id", ""), "pc_1_1");
  ASSERT_FALSE(windows.mainBroadcasts.sent.empty());
  EXPECT_FALSE(windows.mainBroadcasts.sent.back().accessToken);

  for (AuthService* auth : {&mainAuth(), &playerAuth()}) {
    EXPECT_FALSE(auth->isSessionCurrent(owner));
    EXPECT_FALSE(expectValue(auth->verifySessionCurrent(owner)));
    EXPECT_TRUE(expectValue(auth->verifySessionCurrent(auth->currentSession())));
    EXPECT_EQ(expectValue(auth->getAccessToken(owner)), std::nullopt);
  }
  EXPECT_EQ(background.stops, 1) << "a reload neither starts nor stops background work";
}

TEST_F(AuthServiceTest, AStoredPlainTokenIsAcceptedAndProtectedAtTheNextSave) {
  storePreference(mainPreferences(), "auth_token", "plain-access");
  storePreference(mainPreferences(), "auth_refresh_token", "plain-refresh");
  storePreference(mainPreferences(), "auth_user_id", "3");
  expectValue(mainAuth().init());
  expectValue(playerAuth().init());
  EXPECT_EQ(mainAuth().accessToken(), "plain-access");
  EXPECT_EQ(playerAuth().refreshToken(), "plain-refresh");

  expectValue(playerAuth().saveTokens("", "new-refresh"));
  const Json file = windows.storeFile();
  const QString storedAccess = QString::fromStdString(file.value("auth_token", ""));
  const QString storedRefresh = QString::fromStdString(file.value("auth_refresh_token", ""));
  EXPECT_TRUE(TokenProtector::isProtectedForm(storedAccess)) << storedAccess.toStdString();
  EXPECT_TRUE(TokenProtector::isProtectedForm(storedRefresh)) << storedRefresh.toStdString();
  EXPECT_FALSE(windows.storeFile().dump().find("plain-access") != std::string::npos);
  EXPECT_FALSE(windows.storeFile().dump().find("new-refresh") != std::string::npos);

  expectValue(mainAuth().reloadFromStorage());
  EXPECT_EQ(mainAuth().accessToken(), "plain-access");
  EXPECT_EQ(mainAuth().refreshToken(), "new-refresh");
  EXPECT_EQ(mainAuth().currentSession().account, "3");
}

TEST_F(AuthServiceTest, LogLinesCarryFingerprintsNeverTokens) {
  signIn("secret-access-token", "secret-refresh-token");
  expectValue(playerAuth().getAccessToken());
  expectValue(playerAuth().getRefreshToken());
  expectValue(mainAuth().clearTokensIfMatch("secret-access-token"));

  const QStringList lines = windows.logLines();
  for (const QString& line : lines) {
    EXPECT_FALSE(line.contains("secret-")) << line.toStdString();
  }
  const QStringList saved = linesWith(lines, "凭据保存完成");
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(fieldsOf(saved[0]).value("afterAccessFp", ""), fp("secret-access-token").toStdString());
  const QStringList read = linesWith(lines, "共享存储读取Access");
  ASSERT_EQ(read.size(), 1);
  const Json fields = fieldsOf(read[0]);
  EXPECT_EQ(fields.value("windowType", ""), "player");
  EXPECT_EQ(fields.value("windowId", 0), 2);
  EXPECT_EQ(fields.value("accessState", ""), "present");
  EXPECT_EQ(linesWith(lines, "凭据清理完成").size(), 1);
  EXPECT_EQ(linesWith(lines, "认证初始化完成").size(), 2);
}

TEST_F(AuthServiceTest, TheDeviceIdIsMadeOnceAndSharedByBothWindows) {
  const QString id = expectValue(playerAuth().getDeviceId());
  EXPECT_TRUE(QRegularExpression("^pc_\\d{13}_\\d+$").match(id).hasMatch()) << id.toStdString();
  EXPECT_EQ(expectValue(mainAuth().getDeviceId()), id);
  EXPECT_EQ(expectValue(playerAuth().getDeviceId()), id);
  EXPECT_EQ(mainStore().getString("device_id"), id);
}

TEST_F(AuthServiceTest, AWindowThatClosesDuringAReloadIsNotTouchedAfterwards) {
  windows.relay->snapshotDelay = 50ms;
  auto reload = playerAuth().reloadFromStorage();
  auto deviceId = playerAuth().getDeviceId();
  windows.player.auth.reset();
  windows.player.preferences.reset();
  EXPECT_TRUE(waitForOutcome(std::move(reload)).error);
  EXPECT_TRUE(waitForOutcome(std::move(deviceId)).error);
  EXPECT_FALSE(mainStore().get("device_id"));
}

// ---- VIP ----

TEST(AuthServiceVipTest, ExpiryFormsAreReadAsSecondsMillisecondsOrIso) {
  using std::chrono::system_clock;
  struct Case {
    const char* text;
    std::optional<std::int64_t> epochMs;
  };
  const Case cases[] = {
      {"2020-01-01", QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toMSecsSinceEpoch()},
      {"2020-01-01T00:00:00Z", 1577836800000},
      {"2020-01-01 08:00:00+08:00", 1577836800000},
      {" 1577836800 ", 1577836800000},
      {"1577836800000", 1577836800000},
      {"0", 0},
      {"", std::nullopt},
      {"soon", std::nullopt},
      {"2020-13-01", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = AuthService::parseExpiry(c.text);
    ASSERT_EQ(parsed.has_value(), c.epochMs.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(
          std::chrono::duration_cast<std::chrono::milliseconds>(parsed->time_since_epoch()).count(),
          *c.epochMs)
          << c.text;
    }
  }
}

TEST(AuthServiceVipTest, TheFlagIsTrueOnlyForTrueAndOne) {
  const std::pair<Json, bool> cases[] = {
      {true, true},
      {1, true},
      {1.0, true},
      {" TRUE ", true},
      {"1", true},
      {false, false},
      {2, false},
      {"yes", false},
      {nullptr, false},
      {"0", false},
      {Json::object(), false},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(AuthService::parseVipFlag(value), expected) << value.dump();
  }
}

TEST(AuthServiceVipTest, TheExpiryIsTheFirstNonBlankOfItsNames) {
  EXPECT_EQ(
      AuthService::parseVipExpire(Json::parse(
          R"({"vip_expires_at":"  ","vip_expire":null,"vip_end_time":1700000000,"expires_at":"x"})")),
      "1700000000");
  EXPECT_EQ(AuthService::parseVipExpire(Json::parse(R"({"expire_time":" 2030-01-01 "})")),
            " 2030-01-01 ");
  EXPECT_EQ(AuthService::parseVipExpire(Json::parse(R"({"other":"2030-01-01"})")), "");
}

class FakeVipSource final : public VipStatusSource {
 public:
  Json reply;
  bool fail = false;
  std::function<QCoro::Task<void>()> whileFetching;

  QCoro::Task<Json> fetchVipStatus() override {
    co_await platform::delay(1ms);
    if (whileFetching) co_await whileFetching();
    if (fail) throw platform::Error("service unavailable");
    co_return reply;
  }
};

TEST_F(AuthServiceTest, VipStatusIsStoredForTheUserItWasFetchedFor) {
  signIn("access", "refresh", "11");
  FakeVipSource source;
  mainAuth().setVipStatusSource(&source);
  const auto now = std::chrono::system_clock::now();
  const auto seconds = [](auto instant) {
    return std::chrono::duration_cast<std::chrono::seconds>(instant.time_since_epoch()).count();
  };

  source.reply = {
      {"is_vip", false}, {"vip", "1"}, {"vip_expire", std::to_string(seconds(now + 24h))}};
  expectValue(mainAuth().loadVipStatus());
  EXPECT_TRUE(mainAuth().isVip());
  EXPECT_EQ(mainStore().getBool("auth_is_vip"), true);

  source.reply = {{"is_vip", true}, {"vip_expire", std::to_string(seconds(now - 24h) * 1000)}};
  expectValue(mainAuth().loadVipStatus());
  EXPECT_TRUE(mainAuth().vipFlag());
  EXPECT_TRUE(mainAuth().isVipExpired());
  EXPECT_FALSE(mainAuth().isVip());

  source.fail = true;
  expectValue(mainAuth().loadVipStatus());
  EXPECT_TRUE(mainAuth().vipFlag());

  // Signed out while the status was on its way: nothing is stored for the next user.
  source.fail = false;
  source.reply = {{"is_vip", true}, {"vip_expire", "2099-01-01"}};
  expectValue(mainPreferences().remove("auth_is_vip"));
  source.whileFetching = [this]() -> QCoro::Task<void> {
    const AuthSession current = mainAuth().currentSession();
    co_await mainAuth().clearSessionIfCurrent(current);
  };
  expectValue(mainAuth().loadVipStatus());
  EXPECT_FALSE(mainAuth().vipFlag());
  EXPECT_FALSE(mainStore().get("auth_is_vip"));
}

}  // namespace
}  // namespace vorn
