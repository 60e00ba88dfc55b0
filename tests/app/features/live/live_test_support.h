// The live page against the demo catalogue on the sealed transport, with the
// window's real preference file, fake engine players and a hand-moved clock.
#pragma once

#include <map>
#include <set>
#include <memory>

#include "app/features/browse/browse_test_support.h"
#include "app/features/live/live_channels.h"
#include "app/features/live/live_screen_logic.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/session_test_support.h"
#include "app/features/player/player_test_support.h"
#include "app/console_capture.h"
#include "platform/async/completion.h"
#include "platform/async/fire_and_forget.h"

namespace vorn::testing {

class LiveTest : public BrowsePageTest {
 protected:
  static constexpr const char* kLivePath = "/api/tv/live";

  void TearDown() override {
    for (auto& [call, gate] : heldOpens) gate.complete();
    BrowsePageTest::TearDown();
  }

  LiveScreenServices liveServices() {
    LiveScreenServices services;
    ApiService* api = main->api.get();
    services.fetchCatalog = [api] { return api->fetchTvLive(); };
    services.openPreferences = [this] { return openPreferences(); };
    services.clock = playerSide.clock;
    return services;
  }

  // The nth opening of the preference facade (1-based) waits for the gate.
  platform::Completion<void> holdOpen(int call) { return heldOpens[call]; }

  QCoro::Task<SharedPreferences> openPreferences() {
    const int call = ++opens;
    const auto held = heldOpens.find(call);
    if (held != heldOpens.end()) {
      const platform::Completion<void> gate = held->second;
      co_await gate;
    }
    if (refusedOpens.count(call) > 0) throw platform::StateError("偏好存储不可读");
    QCoro::Task<SharedPreferences> opening = SharedPreferences::getInstance(preferences());
    co_return co_await std::move(opening);
  }

  DesktopPreferences& preferences() { return *windows.main.preferences; }

  void store(const char* key, Json value) { storePreference(preferences(), key, std::move(value)); }

  Json stored(const char* key) {
    const Json file = windows.storeFile();
    return file.is_object() && file.contains(key) ? file[key] : Json();
  }

  // A stored list decoded entry by entry.
  Json storedChannels(const char* key) {
    Json channels = Json::array();
    const Json texts = stored(key);
    if (!texts.is_array()) return texts;
    for (const Json& text : texts) {
      channels.push_back(Json::parse(text.get<std::string>()));
    }
    return channels;
  }

  static Json channel(const std::string& id, const std::string& name = {}) {
    Json value = Json::object();
    value["id"] = id;
    value["name"] = name.empty() ? "频道" + id : name;
    value["originalUrl"] = "http://127.0.0.1:9/live/" + id;
    value["sourceCode"] = "lanyu-live";
    return value;
  }

  static Json group(const std::string& name, Json channels) {
    Json value = Json::object();
    value["name"] = name;
    value["channels"] = std::move(channels);
    return value;
  }

  static Json catalogOf(Json groups) {
    Json value = Json::object();
    value["groups"] = std::move(groups);
    return value;
  }

  static QStringList channelTexts(std::initializer_list<Json> channels) {
    QStringList texts;
    for (const Json& each : channels) texts.append(live_channels::encodeChannel(each));
    return texts;
  }

  static Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) list.push_back(text.toStdString());
    return list;
  }

  // "/api/tv/live" answers with a failure for its first `failures` requests,
  // then with the catalogue.
  void failLive(int failures, Json catalogue = Json()) {
    auto count = std::make_shared<int>(0);
    router->setOverride("GET", QString::fromLatin1(kLivePath),
                        [count, failures, catalogue](const RecordedRequest&) {
                          if ((*count)++ < failures) return FakeReply::json(failureReply(), 200);
                          return FakeReply::json(ok(catalogue));
                        });
  }

  static Json failureReply() {
    Json reply = Json::object();
    reply["code"] = 5001;
    reply["msg"] = "直播源维护中";
    return reply;
  }

  // Requests of the catalogue since the last resetLiveCount().
  qsizetype liveRequests() const {
    return requestsTo(QString::fromLatin1(kLivePath)).size() - liveBase;
  }
  void resetLiveCount() { liveBase = requestsTo(QString::fromLatin1(kLivePath)).size(); }

  qsizetype liveBase = 0;

  PlayerEnvironmentFixture playerSide;
  std::map<int, platform::Completion<void>> heldOpens;
  int opens = 0;
  // Openings (1-based) that fail as an unreadable store.
  std::set<int> refusedOpens;
};

}  // namespace vorn::testing
