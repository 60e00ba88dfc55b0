// Address resolution through the window's real API client against scripted
// parse-url replies of the fake service.
#include <gtest/gtest.h>

#include "app/qstring_printer.h"
#include "app/services/api/api_test_support.h"
#include "app/services/api/video_parse_exception.h"
#include "app/services/player/player_log.h"
#include "app/services/player/video_player_service.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using testing::FakeReply;

const QString kParse = QStringLiteral("/api/videos/parse-url");
const QString kEpisode = QStringLiteral("https://media.example/play/77/ep-3");

class VideoPlayerServiceTest : public testing::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    setRequestSettings(0, 1);
    init(*main);
    log = std::make_shared<PlayerLog>(windows.main.log.get());
    service = std::make_shared<VideoPlayerService>(*main->api, log);
  }
  void TearDown() override {
    service.reset();
    log.reset();
    ApiTest::TearDown();
  }
  void serveParse(FakeReply reply) { sealed.setReply("POST", kParse, reply); }

  QCoro::Task<ResolvedVideoUrl> resolve(const QString& url = kEpisode) {
    return service->resolveVideoUrl(QStringLiteral("lz"), url);
  }

  std::shared_ptr<PlayerLog> log;
  std::shared_ptr<VideoPlayerService> service;
};

Json parsed(Json extra) {
  Json data{{"parsed", true}};
  for (const auto& [key, value] : extra.items()) data[key] = value;
  return testing::ok(data);
}

TEST_F(VideoPlayerServiceTest, FailuresKeepTheirRetryFlagAndLogOnlyAHash) {
  const struct {
    const char* name;
    FakeReply reply;
    std::string failure;
    bool retryable;
  } cases[] = {
      {"service error", FakeReply::empty(502), "解析服务暂时失败，请稍后重试", true},
      {"dropped", FakeReply::dropped(), "解析请求未完成，请检查网络后重试", true},
      {"empty address", FakeReply::json(parsed({{"parsed_url", ""}})), "视频解析失败，请稍后重试",
       false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    serveParse(each.reply);
    bool retryable = false;
    std::string what;
    const auto outcome = testing::waitForOutcome(resolve());
    try {
      if (outcome.error) std::rethrow_exception(outcome.error);
    } catch (const VideoParseException& failure) {
      what = failure.what();
      retryable = failure.retryable();
    } catch (...) {
    }
    EXPECT_EQ(what, each.failure);
    EXPECT_EQ(retryable, each.retryable);
  }
  const QStringList lines = testing::linesWith(windows.logLines(), QStringLiteral("播放器解析视频URL失败"));
  ASSERT_EQ(lines.size(), 3);
  for (const QString& line : lines) {
    EXPECT_TRUE(line.contains(QStringLiteral("episodeUrlHash")));
    EXPECT_FALSE(line.contains(QStringLiteral("media.example")));
  }
}

TEST_F(VideoPlayerServiceTest, ResolvedHeadersBecomeTextsAsTheServiceSentThem) {
  serveParse(FakeReply::json(parsed({{"parsed_url", "file:///etc/passwd"},
                                     {"headers", {{"Referer", "https://a.test/"},
                                                  {"X-Bad", "a\r\nHost: b"},
                                                  {"X-Count", 7}}}})));
  const ResolvedVideoUrl resolved = testing::expectValue(resolve());
  // Resolution hands over what the service said; the switch refuses such an
  // address and such a header before the engine sees them.
  EXPECT_EQ(resolved.url, QStringLiteral("file:///etc/passwd"));
  ASSERT_TRUE(resolved.headers);
  EXPECT_EQ(resolved.headers->value(QStringLiteral("X-Count")), QStringLiteral("7"));
  EXPECT_EQ(resolved.headers->value(QStringLiteral("X-Bad")), QStringLiteral("a\r\nHost: b"));
}

}  // namespace
}  // namespace vorn
