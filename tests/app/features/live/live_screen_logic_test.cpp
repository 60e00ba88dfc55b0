#include <gtest/gtest.h>

#include "app/features/live/live_test_support.h"

namespace vorn::testing {
namespace {

using namespace std::chrono_literals;

class LiveScreenLogicTest : public LiveTest {
 protected:
  std::unique_ptr<LiveScreenLogic> startLogic() {
    auto logic = std::make_unique<LiveScreenLogic>(liveServices());
    logic->start();
    return logic;
  }

  static QString idOf(const std::optional<Json>& channel) {
    return channel ? live_channels::memberText(*channel, "id") : QString();
  }

  static QStringList idsOf(const Json& channels) {
    QStringList ids;
    for (const Json& each : channels) ids.append(live_channels::memberText(each, "id"));
    return ids;
  }

  Json network = catalogOf(Json::array({group("网络", Json::array({channel("n1"), channel("n2")}))}));
  Json storedCopy = catalogOf(Json::array({group("存储", Json::array({channel("s1")}))}));
};

// Stored copy x network outcome: what shows, the requests, the console lines
// and the selected channel.
TEST_F(LiveScreenLogicTest, StartCombinesStoredCopyAndNetwork) {
  keepHeldRequestsWaiting();
  enum class Stored { none, valid, notObject, noGroups };
  struct Case {
    Stored stored;
    int failures;
  };
  const std::vector<Case> cases = {
      {Stored::none, 0},      {Stored::none, 1},      {Stored::none, 2},
      {Stored::valid, 0},     {Stored::valid, 1},     {Stored::valid, 2},
      {Stored::notObject, 0}, {Stored::notObject, 2}, {Stored::noGroups, 0},
      {Stored::noGroups, 2},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(::testing::Message() << "stored " << int(each.stored) << ", failures " << each.failures);
    switch (each.stored) {
      case Stored::none:
        ASSERT_TRUE(expectValue(preferences().remove(LiveScreenLogic::kCatalogCacheKey)));
        break;
      case Stored::valid:
        store(LiveScreenLogic::kCatalogCacheKey, storedCopy.dump());
        break;
      case Stored::notObject:
        store(LiveScreenLogic::kCatalogCacheKey, "[1, 2]");
        break;
      case Stored::noGroups:
        store(LiveScreenLogic::kCatalogCacheKey, R"({"groups": {"a": 1}})");
        break;
    }
    failLive(each.failures, network);
    resetLiveCount();
    const auto gate = hold(QString::fromLatin1(kLivePath));
    ConsoleCapture console;
    auto logic = startLogic();
    const bool storedUsable = each.stored == Stored::valid;
    if (storedUsable) {
      ASSERT_TRUE(waitFor([&] { return logic->catalog().has_value(); }));
      EXPECT_FALSE(logic->isLoading());
      EXPECT_EQ(idOf(logic->selectedChannel()), QStringLiteral("s1"));
    } else {
      ASSERT_TRUE(waitFor([&] { return logic->listsLoaded(); }));
      EXPECT_TRUE(logic->isLoading());
    }
    gate->open();
    ASSERT_TRUE(waitFor([&] { return liveRequests() == 1; }));
    if (each.failures > 0) {
      ASSERT_TRUE(waitFor([&] { return console.anyLineContains(QStringLiteral("第 1 次加载失败")); }));
      playerSide.clock->advance(800ms);
      ASSERT_TRUE(waitFor([&] { return liveRequests() == 2; }));
    }
    ASSERT_TRUE(waitFor([&] { return logic->catalogSettled(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(logic->isLoading());
    QStringList expectedLines;
    if (each.failures >= 1) expectedLines << QStringLiteral("[LiveCatalog] 第 1 次加载失败");
    if (each.failures >= 2) {
      expectedLines << QStringLiteral("[LiveCatalog] 第 2 次加载失败");
      expectedLines << (storedUsable ? QStringLiteral("[LiveCatalog] 刷新失败，继续使用缓存目录")
                                     : QStringLiteral("[LiveCatalog] 加载直播目录失败，错误码 NET-001"));
    }
    EXPECT_EQ(console.linesStartingWith(QStringLiteral("[LiveCatalog]")), expectedLines);
    if (each.failures < 2) {
      ASSERT_TRUE(waitFor([&] { return logic->selectedChannel().has_value(); }));
      EXPECT_EQ(*logic->catalog(), network);
      EXPECT_FALSE(logic->errorMessage());
      EXPECT_EQ(idOf(logic->selectedChannel()), storedUsable ? "s1" : "n1");
      ASSERT_TRUE(waitFor([&] { return stored(LiveScreenLogic::kCatalogCacheKey) == network.dump(); }));
    } else if (storedUsable) {
      EXPECT_EQ(*logic->catalog(), storedCopy);
      EXPECT_FALSE(logic->errorMessage());
      EXPECT_EQ(idOf(logic->selectedChannel()), QStringLiteral("s1"));
    } else {
      EXPECT_FALSE(logic->catalog());
      EXPECT_EQ(logic->errorMessage(), QStringLiteral("网络请求失败，请稍后重试（NET-001）"));
      EXPECT_FALSE(logic->selectedChannel());
    }
    playerSide.clock->advance(5s);
    EXPECT_EQ(liveRequests(), each.failures == 0 ? 1 : 2);
    logic.reset();
    router->release("GET", QString::fromLatin1(kLivePath));
  }
}

TEST_F(LiveScreenLogicTest, SecondAttemptStartsEightHundredMillisecondsAfterTheFirstFailed) {
  failLive(2);
  auto logic = startLogic();
  ASSERT_TRUE(waitFor([&] { return liveRequests() == 1 && playerSide.clock->pendingTimers() == 1; }));
  playerSide.clock->advance(799ms);
  QTest::qWait(50);
  EXPECT_EQ(liveRequests(), 1);
  playerSide.clock->advance(1ms);
  ASSERT_TRUE(waitFor([&] { return liveRequests() == 2; }));
  ASSERT_TRUE(waitFor([&] { return logic->errorMessage().has_value(); }));
  EXPECT_EQ(*logic->errorMessage(), QStringLiteral("网络请求失败，请稍后重试（NET-001）"));
}

// Each way the service can fail counts as a failed attempt.
TEST_F(LiveScreenLogicTest, EveryKindOfFailedReplyCountsAsAnAttempt) {
  Json notObject = ok(Json::array());
  const std::vector<std::pair<const char*, FakeReply>> failures = {
      {"5xx", FakeReply::json(ok(network), 502)},
      {"cut off", FakeReply::json(ok(network)).cutAfterBytes(5)},
      {"code", FakeReply::json(failureReply())},
      {"data", FakeReply::json(notObject)},
  };
  for (const auto& [name, reply] : failures) {
    SCOPED_TRACE(name);
    resetLiveCount();
    auto count = std::make_shared<int>(0);
    router->setOverride("GET", QString::fromLatin1(kLivePath),
                        [count, reply = reply, this](const RecordedRequest&) {
                          return (*count)++ == 0 ? reply : FakeReply::json(ok(network));
                        });
    ASSERT_TRUE(expectValue(preferences().remove(LiveScreenLogic::kCatalogCacheKey)));
    auto logic = startLogic();
    ASSERT_TRUE(waitFor([&] { return playerSide.clock->pendingTimers() == 1; }));
    EXPECT_FALSE(logic->catalog());
    playerSide.clock->advance(800ms);
    ASSERT_TRUE(waitFor([&] { return logic->catalogSettled(); }));
    EXPECT_EQ(logic->catalog(), network);
    EXPECT_EQ(*count, 2);
  }
}

// A refresh during the retry wait ends the old load: it sends no second
// attempt, and with a catalogue at hand the page stays as it is.
TEST_F(LiveScreenLogicTest, RefreshDuringTheRetryWaitEndsTheOlderLoad) {
  keepHeldRequestsWaiting();
  store(LiveScreenLogic::kCatalogCacheKey, storedCopy.dump());
  failLive(1, network);
  auto logic = startLogic();
  ASSERT_TRUE(waitFor([&] { return logic->catalog() && playerSide.clock->pendingTimers() == 1; }));
  const auto gate = hold(QString::fromLatin1(kLivePath));
  int changes = 0;
  QObject::connect(logic.get(), &LiveScreenLogic::changed, [&] { ++changes; });
  auto refresh = logic->loadLiveCatalog();
  EXPECT_FALSE(logic->isLoading());
  EXPECT_EQ(*logic->catalog(), storedCopy);
  EXPECT_EQ(playerSide.clock->pendingTimers(), 0);
  ASSERT_TRUE(waitFor([&] { return liveRequests() == 2; }));
  playerSide.clock->advance(2s);
  QTest::qWait(50);
  EXPECT_EQ(liveRequests(), 2);
  EXPECT_EQ(*logic->catalog(), storedCopy);
  gate->open();
  ASSERT_TRUE(waitFor([&] { return logic->catalog() == network; }));
  EXPECT_EQ(liveRequests(), 2);
}

// The stored copy never replaces a network result: not when the network
// answered first, nor after a refresh that followed it.
TEST_F(LiveScreenLogicTest, StoredCopyReadAfterANetworkResultIsNotApplied) {
  keepHeldRequestsWaiting();
  for (const bool refreshFirst : {false, true}) {
    SCOPED_TRACE(refreshFirst ? "refresh before the read" : "network before the read");
    store(LiveScreenLogic::kCatalogCacheKey, storedCopy.dump());
    failLive(0, network);
    opens = 0;
    heldOpens.clear();
    const platform::Completion<void> storedRead = holdOpen(2);
    auto logic = startLogic();
    ASSERT_TRUE(waitFor([&] { return logic->catalog() == network; }));
    std::optional<QCoro::Task<void>> refresh;
    const auto gate = refreshFirst ? hold(QString::fromLatin1(kLivePath)) : nullptr;
    if (refreshFirst) refresh.emplace(logic->loadLiveCatalog());
    platform::Completion<void> open = storedRead;
    open.complete();
    QTest::qWait(100);
    EXPECT_EQ(*logic->catalog(), network);
    if (gate) gate->open();
    logic.reset();
    router->release("GET", QString::fromLatin1(kLivePath));
  }
}

// Stored favourites [A, B] and recent [C]; the first channel X is selected
// automatically: the store ends with [A, B] and [X, C], also when the saved
// lists are read only after the catalogue arrived.
TEST_F(LiveScreenLogicTest, AutomaticSelectionKeepsTheSavedLists) {
  const Json a = channel("a"), b = channel("b"), c = channel("c"), x = channel("x");
  for (const bool holdSavedRead : {false, true}) {
    SCOPED_TRACE(holdSavedRead ? "saved read held" : "saved read first");
    store(LiveScreenLogic::kFavoritesKey, textList(channelTexts({a, b})));
    store(LiveScreenLogic::kRecentKey, textList(channelTexts({c})));
    failLive(0, catalogOf(Json::array({group("G", Json::array({x, a}))})));
    opens = 0;
    heldOpens.clear();
    std::optional<platform::Completion<void>> savedRead;
    if (holdSavedRead) savedRead = holdOpen(1);
    auto logic = startLogic();
    ASSERT_TRUE(waitFor([&] { return logic->selectedChannel().has_value(); }));
    if (savedRead) {
      QTest::qWait(50);
      EXPECT_TRUE(logic->recentChannels().empty());
      savedRead->complete();
    }
    ASSERT_TRUE(waitFor([&] { return storedChannels(LiveScreenLogic::kRecentKey) == Json::array({x, c}); }));
    EXPECT_EQ(storedChannels(LiveScreenLogic::kFavoritesKey), Json::array({a, b}));
    EXPECT_EQ(idsOf(logic->recentChannels()), (QStringList{"x", "c"}));
    logic.reset();
  }
}

TEST_F(LiveScreenLogicTest, EachStoredListIsReadOnItsOwn) {
  const Json a = channel("a"), x = channel("x");
  store(LiveScreenLogic::kFavoritesKey, textList(channelTexts({a}) << QStringLiteral("[1]") << QStringLiteral("oops")));
  store(LiveScreenLogic::kRecentKey, 42);
  failLive(0, catalogOf(Json::array({group("G", Json::array({x}))})));
  auto logic = startLogic();
  ASSERT_TRUE(waitFor([&] { return storedChannels(LiveScreenLogic::kRecentKey) == Json::array({x}); }));
  EXPECT_EQ(storedChannels(LiveScreenLogic::kFavoritesKey), Json::array({a}));
  EXPECT_EQ(logic->favoriteChannels(), Json::array({a}));
}

TEST_F(LiveScreenLogicTest, UnreadableStoreIsNeverWritten) {
  const Json a = channel("a");
  store(LiveScreenLogic::kFavoritesKey, textList(channelTexts({a})));
  refusedOpens = {1};
  failLive(0, catalogOf(Json::array({group("G", Json::array({channel("x")}))})));
  auto logic = startLogic();
  ASSERT_TRUE(waitFor([&] { return logic->selectedChannel().has_value() && logic->listsLoaded(); }));
  QTest::qWait(50);
  EXPECT_EQ(idsOf(logic->recentChannels()), QStringList{"x"});
  EXPECT_EQ(storedChannels(LiveScreenLogic::kFavoritesKey), Json::array({a}));
  EXPECT_TRUE(stored(LiveScreenLogic::kRecentKey).is_null());
}

TEST_F(LiveScreenLogicTest, QuickSelectionsLeaveThePageListsInTheStore) {
  std::vector<Json> channels;
  Json list = Json::array();
  for (int index = 0; index < 22; ++index) {
    channels.push_back(channel("c" + std::to_string(index)));
    list.push_back(channels.back());
  }
  failLive(0, catalogOf(Json::array({group("G", list)})));
  auto logic = startLogic();
  ASSERT_TRUE(waitFor([&] { return storedChannels(LiveScreenLogic::kRecentKey).size() == 1; }));
  for (int index = 1; index < 22; ++index) platform::fireAndForget(logic->selectChannel(channels[index]));
  auto toggle = logic->toggleFavorite();
  ASSERT_TRUE(waitFor([&] {
    return storedChannels(LiveScreenLogic::kRecentKey) == logic->recentChannels() &&
           storedChannels(LiveScreenLogic::kFavoritesKey) == logic->favoriteChannels() &&
           logic->favoriteChannels().size() == 1;
  }));
  // A 21st distinct channel dropped the oldest.
  EXPECT_EQ(logic->recentChannels().size(), 20u);
  EXPECT_EQ(idOf(logic->recentChannels().front()), QStringLiteral("c21"));
  EXPECT_EQ(idOf(logic->recentChannels().back()), QStringLiteral("c2"));
  // The same channel again: one entry, at the head.
  auto again = logic->selectChannel(channels[5]);
  ASSERT_TRUE(waitFor([&] { return storedChannels(LiveScreenLogic::kRecentKey) == logic->recentChannels() &&
                                   idOf(logic->recentChannels().front()) == "c5"; }));
  EXPECT_EQ(logic->recentChannels().size(), 20u);
}

TEST_F(LiveScreenLogicTest, NamesKeysAndSwitching) {
  Json unnamed = Json::object();
  unnamed["id"] = "u";
  Json empty = channel("e");
  empty["name"] = "";
  Json groups = Json::array(
      {group("一", Json::array({channel("a"), "not an object", channel("b"), unnamed, empty})),
       Json::object(), 7});
  EXPECT_EQ(live_channels::channelName(unnamed, 2), QStringLiteral("频道 3"));
  EXPECT_EQ(live_channels::channelName(empty, 3), QString());
  EXPECT_EQ(live_channels::groupName(groups[1], 1), QStringLiteral("线路 2"));
  EXPECT_EQ(live_channels::groupName(groups[2], 2), QStringLiteral("线路 3"));
  Json logo = channel("a");
  logo["logo"] = "http://127.0.0.1:9/a.png";
  EXPECT_EQ(live_channels::channelKey(logo), live_channels::channelKey(channel("a")));
  Json padded = channel("a");
  padded["id"] = " a ";
  EXPECT_EQ(live_channels::channelKey(padded), live_channels::channelKey(channel("a")));

  failLive(0, catalogOf(groups));
  auto logic = startLogic();
  ASSERT_TRUE(waitFor([&] { return idOf(logic->selectedChannel()) == "a" && logic->recentChannels().size() == 1; }));
  auto step = [&](int direction, const char* expected) {
    auto switching = logic->switchChannel(direction);
    ASSERT_TRUE(waitFor([&] { return idOf(logic->selectedChannel()) == expected; })) << expected;
  };
  step(-1, "e");  // first -> last
  auto last = logic->selectChannel(channel("b"));
  step(1, "u");
  logic->selectGroup(1);  // no channels: the selection stays
  EXPECT_EQ(idOf(logic->selectedChannel()), QStringLiteral("u"));
  EXPECT_EQ(logic->channels(), Json::array());
  logic->showChannelCollection(true);  // empty favourites
  EXPECT_TRUE(logic->channels().empty());
  step(1, "u");
  logic->selectGroup(0);
  ASSERT_TRUE(waitFor([&] { return idOf(logic->selectedChannel()) == "a"; }));
  auto outside = logic->selectChannel(channel("z"));
  step(1, "a");  // not listed -> first
  // The recent list: next on the head selects the second, which becomes the head.
  logic->showChannelCollection(false);
  ASSERT_TRUE(waitFor([&] { return idOf(logic->recentChannels().front()) == "a"; }));
  const QString second = idOf(logic->recentChannels()[1]);
  step(1, second.toUtf8().constData());
  step(1, "a");
}

TEST_F(LiveScreenLogicTest, DestroyedPageTouchesNothingAfterItsWaits) {
  keepHeldRequestsWaiting();
  // In the retry wait.
  failLive(2);
  auto logic = startLogic();
  ASSERT_TRUE(waitFor([&] { return playerSide.clock->pendingTimers() == 1; }));
  logic.reset();
  playerSide.clock->advance(2s);
  QTest::qWait(50);
  EXPECT_EQ(liveRequests(), 1);

  // With the fetch held, then with the save held.
  resetLiveCount();
  failLive(0, network);
  auto gate = hold(QString::fromLatin1(kLivePath));
  logic = startLogic();
  ASSERT_TRUE(waitFor([&] { return liveRequests() == 1; }));
  logic.reset();
  gate->open();
  QTest::qWait(100);
  EXPECT_TRUE(stored(LiveScreenLogic::kCatalogCacheKey).is_null());

  router->release("GET", QString::fromLatin1(kLivePath));
  opens = 0;
  heldOpens.clear();
  const platform::Completion<void> save = holdOpen(4);
  logic = startLogic();
  ASSERT_TRUE(waitFor([&] { return opens >= 4; }));
  logic.reset();
  platform::Completion<void> open = save;
  open.complete();
  QTest::qWait(100);
  EXPECT_TRUE(stored(LiveScreenLogic::kRecentKey).is_null());
}

}  // namespace
}  // namespace vorn::testing
