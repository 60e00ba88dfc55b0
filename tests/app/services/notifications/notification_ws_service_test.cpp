// The window's notification socket against the fake service's socket peer (a
// real QWebSocketServer on the service's port), with the socket's second
// shortened: messages and their listeners, the synchronisations three types
// start, reconnect delays, one socket per window, pings, the token that goes
// to the service but into no line, and peers that never upgrade, go silent or
// flood.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "app/console_capture.h"
#include "app/cloud_sync_trigger.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/session/account_test_support.h"
#include "app/services/sync/cloud_sync_service.h"
#include "platform/async/delay.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::expectValue;
using testing::RecordedRequest;

struct Heard {
  QString type;
  Json data;
  bool operator==(const Heard&) const = default;
};

class NotificationWsServiceTest : public testing::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    QObject::connect(&mainSocket(), &NotificationWsService::reconnectScheduled,
                     [this](qint64 delayMs) { delays.push_back(delayMs / kSecond.count()); });
    expectValue(mainAuth().login("demo", "demo123456"));
    ASSERT_TRUE(eventually([this] { return mainSocketIsOpen(); }));
  }

  // Pushes the frames, then a marker, and gives what the listener heard
  // before the marker.
  std::vector<Heard> hear(const QStringList& frames) {
    std::vector<Heard> heard;
    const auto id = mainSocket().addListener([&heard](const QString& type, const Json& data) {
      heard.push_back({type, data});
    });
    for (const QString& frame : frames) socketPeer->pushRaw(frame);
    socketPeer->push(QStringLiteral("marker"));
    eventually([&heard] { return !heard.empty() && heard.back().type == "marker"; });
    mainSocket().removeListener(id);
    if (!heard.empty()) heard.pop_back();
    return heard;
  }

  // Waits `seconds` of the socket's seconds.
  static void wait(int seconds) { QTest::qWait(static_cast<int>(kSecond.count() * seconds)); }

  std::vector<qint64> delays;  // in the socket's seconds
};

TEST_F(NotificationWsServiceTest, FramesReachTheListenersAsTheirTypeAndData) {
  struct Case {
    const char* frame;
    std::vector<Heard> heard;
  };
  const Case cases[] = {
      {R"({"type":"unread_count","data":{"counts":{"update":2}}})",
       {{"unread_count", {{"counts", {{"update", 2}}}}}}},
      {R"({"type":"unread_count"})", {{"unread_count", Json::object()}}},
      {R"({"type":"comment_reply","data":{"id":1}})", {{"comment_reply", {{"id", 1}}}}},
      {R"({"type":"something_new","data":null})", {{"something_new", Json::object()}}},
      {R"({"type":null})", {{"", Json::object()}}},
      {R"({"type":"pong"})", {}},
      {R"({"type":2,"data":{}})", {}},
      {R"({"type":"comment_reply","data":[1]})", {}},
      {R"([{"type":"comment_reply"}])", {}},
      {"not json", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hear({QString::fromUtf8(c.frame)}), c.heard) << c.frame;
  }
  // Two in a row are two messages.
  EXPECT_EQ(hear({R"({"type":"comment_reply"})", R"({"type":"comment_reply"})"}).size(), 2U);
}

TEST_F(NotificationWsServiceTest, ADeeplyNestedMessageIsDroppedWithADebugLine) {
  const int depth = 100'000;
  const QString deep = QStringLiteral(R"({"type":"comment_reply","data":{"x":)") +
                       QString(depth, '[') + QString(depth, ']') + QStringLiteral("}}");
  testing::ConsoleCapture console;
  EXPECT_TRUE(hear({deep}).empty());
  EXPECT_TRUE(console.anyLineContains(QStringLiteral("[NotificationWs] 消息无法解析")));
  EXPECT_EQ(hear({R"({"type":"comment_reply"})"}).size(), 1U) << "the socket goes on";
}

TEST_F(NotificationWsServiceTest, AMessageOverOneMebibyteEndsTheSocketAndItReconnects) {
  const QString atLimit = QStringLiteral(R"({"type":"big","data":{"x":")") +
                          QString(NotificationWsService::kMaxMessageBytes - 30, 'a') +
                          QStringLiteral(R"("}})");
  ASSERT_LE(atLimit.toUtf8().size(), qsizetype(NotificationWsService::kMaxMessageBytes));
  EXPECT_EQ(hear({atLimit}).size(), 1U);
  EXPECT_EQ(socketPeer->socketsOpened(), 1);

  const QString over = QStringLiteral(R"({"type":"big","data":{"x":")") +
                       QString(NotificationWsService::kMaxMessageBytes, 'a') +
                       QStringLiteral(R"("}})");
  std::vector<Heard> heard;
  mainSocket().addListener(
      [&heard](const QString& type, const Json& data) { heard.push_back({type, data}); });
  socketPeer->pushRaw(over);
  ASSERT_TRUE(eventually([this] { return socketPeer->socketsOpened() == 2; }));
  EXPECT_EQ(delays, (std::vector<qint64>{2}));
  EXPECT_TRUE(heard.empty());
}

TEST_F(NotificationWsServiceTest, ListenersAreCalledInOrderOverACopyAndTheirFailuresSwallowed) {
  QStringList calls;
  NotificationWsService::ListenerId second = 0;
  mainSocket().addListener([&](const QString& type, const Json&) {
    if (type == "marker") return;
    calls.append("first " + type);
    mainSocket().removeListener(second);  // the copy still calls it this time
    throw std::runtime_error("listener failed");
  });
  second = mainSocket().addListener([&](const QString& type, const Json&) {
    if (type != "marker") calls.append("second " + type);
  });
  hear({R"({"type":"a"})", R"({"type":"b"})"});
  EXPECT_EQ(calls, QStringList({"first a", "second a", "first b"}));
}

TEST_F(NotificationWsServiceTest, TheThreeSyncTypesStartTheirSynchronisations) {
  PlaybackMemoryService history(*windows.main.preferences, mainAuth(), nullptr);
  CloudSyncService cloudSync({.preferences = windows.main.preferences.get(),
                              .auth = &mainAuth(),
                              .api = main->api.get(),
                              .history = &history});
  CloudSyncTrigger trigger(cloudSync);
  mainSocket().setSyncTrigger(&trigger);
  const auto requests = [this](const char* path) { return sealed.innerRequestsTo(path).size(); };
  const char* const paths[] = {"/api/sync/watch_history", "/api/sync/favorites",
                               "/api/sync/watch_statistics"};
  for (const char* path : paths) EXPECT_EQ(requests(path), 0) << path;

  const std::vector<Heard> heard = hear({R"({"type":"watch_history_changed"})",
                                         R"({"type":"favorites_changed"})",
                                         R"({"type":"statistics_changed"})"});
  EXPECT_EQ(heard.size(), 3U) << "the listeners hear them too";
  for (const char* path : paths) {
    EXPECT_TRUE(eventually([&] { return requests(path) > 0; })) << path;
  }

  // The catalogue announces a history change of the signed-in user by itself;
  // within the synchronisation's flush spacing (5 s) it starts nothing new.
  QStringList announced;
  mainSocket().addListener([&announced](const QString& type, const Json&) { announced.append(type); });
  const qsizetype before = requests("/api/sync/watch_history");
  const Json entry = {{"vodId", "1001"}, {"vodName", "x"}, {"progress", 10}, {"duration", 100}};
  EXPECT_TRUE(expectValue(main->api->addWatchHistory(entry)));
  hear({});
  EXPECT_TRUE(announced.contains("watch_history_changed")) << announced.join(' ').toStdString();
  EXPECT_EQ(requests("/api/sync/watch_history"), before);
  mainSocket().setSyncTrigger(nullptr);
}

TEST_F(NotificationWsServiceTest, AFloodOfStatisticsChangesRunsOneSynchronisationAndOneMore) {
  keepHeldRequestsWaiting();
  PlaybackMemoryService history(*windows.main.preferences, mainAuth(), nullptr);
  CloudSyncService cloudSync({.preferences = windows.main.preferences.get(),
                              .auth = &mainAuth(),
                              .api = main->api.get(),
                              .history = &history});
  CloudSyncTrigger trigger(cloudSync);
  mainSocket().setSyncTrigger(&trigger);
  const QString path = QStringLiteral("/api/sync/watch_statistics");
  const auto requests = [&] { return sealed.innerRequestsTo(path).size(); };

  // The first run's fetch is held while the whole flood arrives.
  const auto gate = router->hold("GET", path);
  const int flood = 200;
  const QStringList frames(flood, QStringLiteral(R"({"type":"statistics_changed"})"));
  EXPECT_EQ(hear(frames).size(), std::size_t(flood)) << "the listeners hear every one";
  ASSERT_TRUE(eventually([&] { return requests() >= 1; }));
  gate->open();

  // The run in flight, then one more for the messages that came meanwhile:
  // a fetch and an upload each.
  ASSERT_TRUE(eventually([&] { return requests() >= 4; }));
  // A run of our own waits behind those on the account's statistics queue.
  EXPECT_TRUE(testing::expectValue(cloudSync.syncWatchStatistics()));
  EXPECT_EQ(requests(), 6);
  mainSocket().setSyncTrigger(nullptr);
}

TEST_F(NotificationWsServiceTest, RefusedAndDroppedSocketsAreOpenedAgainAfterTwoSeconds) {
  socketPeer->refuseNextHandshakes(3);
  socketPeer->dropAll();
  ASSERT_TRUE(eventually([this] { return socketPeer->socketsOpened() == 2; }));
  EXPECT_EQ(socketPeer->handshakes(), 5);  // the first, three refused, the new one
  EXPECT_EQ(delays, (std::vector<qint64>{2, 2, 2, 2}));
  EXPECT_EQ(mainSocket().attempt(), 0);

  // A drop after a good handshake: one more 2 s wait.
  socketPeer->dropAll();
  ASSERT_TRUE(eventually([this] { return socketPeer->socketsOpened() == 3; }));
  EXPECT_EQ(delays.back(), 2);
  EXPECT_EQ(socketPeer->openSockets(), 1);
}

TEST_F(NotificationWsServiceTest, WithoutATokenTheDelaysGrowToOneMinute) {
  // The player window signs out: the main window reloads, keeps its socket
  // running, and finds no token when it reconnects.
  expectValue(playerAuth().logout());
  ASSERT_TRUE(eventually([this] { return !mainAuth().isLoggedIn(); }));
  socketPeer->dropAll();
  ASSERT_TRUE(eventually([this] { return delays.size() >= 12; }, 10s));
  EXPECT_EQ(delays, (std::vector<qint64>{2, 2, 4, 6, 8, 10, 12, 14, 16, 18, 60, 60}));
  EXPECT_EQ(socketPeer->handshakes(), 1);

  // Signed in again, the socket opens and the delays start over.
  expectValue(mainAuth().login("demo", "demo123456"));
  ASSERT_TRUE(eventually([this] { return mainSocketIsOpen(); }));
  EXPECT_EQ(mainSocket().attempt(), 0);
  // A one-minute wait may have run out while the sign-in was on its way and
  // added its delay; count from here.
  const std::size_t delaysBeforeDrop = delays.size();
  socketPeer->dropAll();
  ASSERT_TRUE(eventually([&] { return delays.size() > delaysBeforeDrop; }));
  EXPECT_EQ(delays.back(), 2);
}

// The window's socket with a second so long that a reconnect waits far longer
// than any wait here: a socket seen open within the wait was opened by the
// connect or the sign-in, which drop the waiting reconnect, not by its end.
TEST_F(NotificationWsServiceTest, AConnectOrASignInWhileAReconnectWaitsOpensTheSocketAtOnce) {
  NotificationWsSettings slow;
  slow.second = 10min;  // a reconnect waits 20 minutes
  mainBackground.reset();
  mainBackground = std::make_unique<testing::BackgroundWindow>(windows.main, *main, slow);
  std::vector<qint64> slowDelays;
  QObject::connect(&mainSocket(), &NotificationWsService::reconnectScheduled,
                   [&](qint64 delayMs) { slowDelays.push_back(delayMs / slow.second.count()); });
  expectValue(mainSocket().connect());
  ASSERT_TRUE(eventually([this] { return mainSocketIsOpen(); }));

  struct Case {
    const char* name;
    bool signedOut;  // the player window signed out: the sign-in connects
  };
  for (const Case& c : {Case{"a connect", false}, Case{"a sign-in", true}}) {
    SCOPED_TRACE(c.name);
    if (c.signedOut) {
      expectValue(playerAuth().logout());
      ASSERT_TRUE(eventually([this] { return !mainAuth().isLoggedIn(); }));
    }
    const int opened = socketPeer->socketsOpened();
    const std::size_t delaysBefore = slowDelays.size();
    socketPeer->dropAll();
    ASSERT_TRUE(eventually([&] { return slowDelays.size() == delaysBefore + 1; }));
    EXPECT_EQ(slowDelays.back(), 2);
    if (c.signedOut) {
      expectValue(mainAuth().login("demo", "demo123456"));
    } else {
      expectValue(mainSocket().connect());
    }
    ASSERT_TRUE(eventually(
        [&] { return mainSocketIsOpen() && socketPeer->socketsOpened() == opened + 1; }));
    EXPECT_EQ(mainSocket().attempt(), 0);
    EXPECT_EQ(slowDelays.size(), delaysBefore + 1);
  }
}

TEST_F(NotificationWsServiceTest, DisconnectStopsEverythingAndConnectKeepsOneSocket) {
  // No handshake after disconnect, even with a reconnect waiting.
  socketPeer->dropAll();
  ASSERT_TRUE(eventually([this] { return !delays.empty(); }));
  expectValue(mainSocket().disconnect());
  wait(10);
  EXPECT_EQ(socketPeer->handshakes(), 1);
  EXPECT_TRUE(mainSocket().isStopped());

  // Two overlapping connects: one socket.
  auto first = mainSocket().connect();
  auto second = mainSocket().connect();
  expectValue(std::move(first));
  expectValue(std::move(second));
  ASSERT_TRUE(eventually([this] { return mainSocketIsOpen(); }));
  wait(10);
  EXPECT_EQ(socketPeer->socketsOpened(), 2);
  EXPECT_EQ(socketPeer->handshakes(), 2);

  // A connect while a reconnect waits: one socket, not two.
  socketPeer->dropAll();
  ASSERT_TRUE(eventually([this] { return socketPeer->openSockets() == 0; }));
  expectValue(mainSocket().connect());
  ASSERT_TRUE(eventually([this] { return mainSocketIsOpen(); }));
  wait(10);
  EXPECT_EQ(socketPeer->socketsOpened(), 3);

  // A disconnect while the connect fetches its token: no socket at all.
  expectValue(mainSocket().disconnect());
  auto opening = mainSocket().connect();
  expectValue(mainSocket().disconnect());
  expectValue(std::move(opening));
  wait(10);
  EXPECT_EQ(socketPeer->socketsOpened(), 3);
  EXPECT_EQ(socketPeer->openSockets(), 0);
  EXPECT_FALSE(mainSocket().hasChannel());

  // Signing out disconnects the window's socket.
  expectValue(mainSocket().connect());
  ASSERT_TRUE(eventually([this] { return mainSocketIsOpen(); }));
  expectValue(mainAuth().logout());
  ASSERT_TRUE(eventually([this] { return socketPeer->openSockets() == 0; }));
  EXPECT_TRUE(mainSocket().isStopped());
}

TEST_F(NotificationWsServiceTest, TheTokenGoesToTheServiceUnchangedAndIntoNoLine) {
  testing::ConsoleCapture console;
  socketPeer->dropAll();
  ASSERT_TRUE(eventually([this] { return socketPeer->socketsOpened() == 2; }));
  const QString token = *mainAuth().accessToken();
  EXPECT_EQ(socketPeer->presentedTokens(), QStringList({token, token}));
  const RecordedRequest handshake =
      service.requestsTo(testing::NotificationSocketPeer::path()).last();
  EXPECT_EQ(handshake.target, "/ws/notifications?token=" + token.toUtf8());
  EXPECT_FALSE(console.linesStartingWith("[NotificationWs] 正在连接 ws://127.0.0.1:").isEmpty());

  QStringList lines = console.lines();
  lines += windows.logLines();
  for (const QString& line : lines) EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

TEST_F(NotificationWsServiceTest, PingsGoEveryThirtySecondsAndPongsAreDropped) {
  std::vector<Heard> heard;
  mainSocket().addListener([&heard](const QString& type, const Json& data) {
    heard.push_back({type, data});
  });
  QElapsedTimer timer;
  timer.start();
  ASSERT_TRUE(eventually([this] { return socketPeer->pingsReceived() >= 2; }));
  EXPECT_GE(timer.elapsed(), kSecond.count() * 30);
  EXPECT_EQ(socketPeer->receivedFrames().first(), R"({"type":"ping"})");
  EXPECT_TRUE(heard.empty()) << "the service's pongs reach no listener";
}

TEST_F(NotificationWsServiceTest, AHandshakeNeverAnsweredIsGivenUpAndOpenedAgain) {
  socketPeer->holdNextHandshakes(1);
  socketPeer->dropAll();
  // 2 s, the held handshake for 15 s, 2 s, and a socket again.
  ASSERT_TRUE(eventually([this] { return socketPeer->socketsOpened() == 2; }));
  EXPECT_EQ(socketPeer->handshakes(), 3);
  EXPECT_EQ(delays, (std::vector<qint64>{2, 2}));
}

TEST_F(NotificationWsServiceTest, ASocketSilentAfterItsHandshakeIsDroppedAfterTwoUnansweredPings) {
  // A socket of its own with a shorter second: three ping periods pass here. Not
  // shorter: the handshake's limit (15 seconds) must hold on a loaded machine.
  constexpr std::chrono::milliseconds kQuickSecond{20};
  NotificationWsService::Dependencies dependencies;
  dependencies.auth = &mainAuth();
  dependencies.baseUrl = [config = &main->config] { return config->baseUrl(); };
  dependencies.settings.second = kQuickSecond;
  NotificationWsService quick(std::move(dependencies));
  std::vector<qint64> quickDelays;
  QObject::connect(&quick, &NotificationWsService::reconnectScheduled,
                   [&](qint64 delayMs) { quickDelays.push_back(delayMs / kQuickSecond.count()); });
  socketPeer->setSilent(true);
  QElapsedTimer timer;
  timer.start();
  expectValue(quick.connect());
  ASSERT_TRUE(eventually([&] { return !quickDelays.empty(); }));
  // Connected, a ping at 30 s and at 60 s unanswered, dropped at 90 s (Qt's
  // coarse timers may fire a twentieth early).
  EXPECT_GE(timer.elapsed(), kQuickSecond.count() * 85);
  EXPECT_EQ(quickDelays, (std::vector<qint64>{2}));
  EXPECT_GE(socketPeer->pingsReceived(), 2);

  // A peer that answers keeps its socket.
  socketPeer->setSilent(false);
  ASSERT_TRUE(eventually([&] { return quick.hasChannel(); }));
  QTest::qWait(static_cast<int>(kQuickSecond.count() * 100));
  EXPECT_EQ(quickDelays.size(), 1U);
  expectValue(quick.disconnect());
}

TEST_F(NotificationWsServiceTest, APeerThatFloodsPingsIsDroppedAndOpenedAgain) {
  // Pongs the peer reads: 1000 of them are far more than a ping period allows.
  socketPeer->floodPings(1000);
  ASSERT_TRUE(eventually([this] { return socketPeer->socketsOpened() == 2; }));
  EXPECT_EQ(delays, (std::vector<qint64>{2}));

  // Pings without end from a peer that reads nothing, not even its pongs.
  socketPeer->floodNextSocketWithoutReading();
  socketPeer->dropAll();
  ASSERT_TRUE(eventually([this] { return socketPeer->unreadFloodEnded(); }));
  EXPECT_LT(socketPeer->unreadFloodBytes(), 8 * 1024 * 1024);
  ASSERT_TRUE(eventually([this] { return socketPeer->socketsOpened() == 3; }));
  EXPECT_EQ(delays, (std::vector<qint64>{2, 2, 2}));
  EXPECT_EQ(hear({R"({"type":"comment_reply"})"}).size(), 1U) << "the new socket works";
}

}  // namespace
}  // namespace vorn
