// Play-address resolution with its access levels and tickets, and the danmaku documents.
#include <zlib.h>

#include "support/catalogue/danmaku_library.h"
#include "support_tests/catalogue/catalogue_fixture.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;

QByteArray gunzip(const QByteArray& data) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return {};
  QByteArray output;
  char buffer[16384];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = uInt(data.size());
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    output.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END ? output : QByteArray();
}

class PlaybackTest : public CatalogueTest {
 protected:
  Result parse(const QString& url, const char* sourceCode, const QString& token = {}) {
    return call("POST", "/api/videos/parse-url",
                Json{{"url", url.toStdString()}, {"source_code", sourceCode}}, token);
  }
  // Series 1015 has the free, the sign-in and the VIP source.
  static QString episode(const char* source, int number = 1) {
    return kBase + QStringLiteral("/play/1015/%1/%2").arg(source).arg(number);
  }
};

TEST_F(PlaybackTest, PlayAddressesResolveByTheSourcesAccessLevel) {
  const QString demo = signIn();
  const QString vip = signIn("vip", "vip123456");
  struct Case {
    const char* source;
    bool signedIn;
    bool isVip;
    int code;
  };
  const std::vector<Case> cases = {
      {"lanzhou", false, false, 0}, {"lanzhou", true, false, 0},   {"qingyu", false, false, 401},
      {"qingyu", true, false, 0},   {"xinghe", false, false, 403}, {"xinghe", true, false, 403},
      {"xinghe", true, true, 0},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(std::string(entry.source) + (entry.signedIn ? " signed in" : " guest") +
                 (entry.isVip ? " vip" : ""));
    const Result result = parse(episode(entry.source), entry.source,
                                entry.signedIn ? (entry.isVip ? vip : demo) : QString());
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.code(), entry.code);
    if (entry.code == 0) {
      EXPECT_EQ(result.data()["parsed"], true);
    }
  }

  const Json free = parse(episode("lanzhou"), "lanzhou").data();
  EXPECT_TRUE(QString::fromStdString(free["parsed_url"]).startsWith(kBase + "/media/sample-"));
  EXPECT_FALSE(free.contains("headers"));
  const Json withHeaders = parse(episode("qingyu"), "QINGYU", demo).data();
  EXPECT_EQ(withHeaders["headers"]["Referer"], (kBase + "/").toStdString());

  EXPECT_EQ(parse(episode("lanzhou"), "qingyu").code(), 404)
      << "the address belongs to another source";
  EXPECT_EQ(parse(kBase + "/play/1015/lanzhou/999", "lanzhou").code(), 404);
  EXPECT_EQ(parse("", "lanzhou").code(), 422);
}

TEST_F(PlaybackTest, VipSourcesResolveThroughAOneTimeTicket) {
  const QString vip = signIn("vip", "vip123456");
  const Json first = parse(episode("xinghe", 2), "xinghe", vip).data();
  ASSERT_TRUE(first["ticket"].is_string());
  EXPECT_FALSE(first.contains("parsed_url"));

  const Json ticket{{"ticket", first["ticket"]}};
  const Result redeemed = call("POST", "/api/videos/redeem-ticket", ticket, vip);
  ASSERT_EQ(redeemed.code(), 0);
  EXPECT_EQ(redeemed.data()["parsed"], true);
  EXPECT_TRUE(QString::fromStdString(redeemed.data()["parsed_url"]).endsWith(".mp4"));

  const Result again = call("POST", "/api/videos/redeem-ticket", ticket, vip);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.code(), 410);

  const Json late = parse(episode("xinghe", 3), "xinghe", vip).data();
  catalogue().clock().advance(std::chrono::seconds(61));
  EXPECT_EQ(call("POST", "/api/videos/redeem-ticket", Json{{"ticket", late["ticket"]}}).code(),
            410);
}

TEST_F(PlaybackTest, LiveChannelsResolveWithTheirSourceCode) {
  const Json groups = call("GET", "/api/tv/live").data()["groups"];
  const Json& channel = groups[0]["channels"][0];
  const Result resolved =
      call("POST", "/api/videos/parse-url",
           Json{{"url", channel["originalUrl"]}, {"source_code", channel["sourceCode"]}});
  ASSERT_EQ(resolved.code(), 0);
  EXPECT_EQ(resolved.data()["parsed_url"], (kBase + "/live-hls/live-01/index.m3u8").toStdString());
  // The channel marked as a plain stream.
  const Json& plain = groups[3]["channels"][0];
  const Result stream =
      call("POST", "/api/videos/parse-url",
           Json{{"url", plain["originalUrl"]}, {"source_code", plain["sourceCode"]}});
  ASSERT_EQ(stream.code(), 0);
  EXPECT_EQ(stream.data()["parsed_url"], (kBase + "/live-ts/live-02.ts").toStdString());
}

TEST_F(PlaybackTest, DanmakuDocumentsArePerEpisodeAndStable) {
  const QString url = kBase + "/play/1013/lanzhou/1";
  const Result first = call("GET", "/api/danmaku?videoUrl=" + QUrl::toPercentEncoding(url));
  ASSERT_EQ(first.status, 200);
  const Json& items = first.body["danmuku"];
  ASSERT_GE(items.size(), 40u);
  EXPECT_EQ(items[0][4], "长街开播啦") << "the data file's own entries come first";
  for (const Json& item : items) {
    ASSERT_TRUE(item.is_array());
    ASSERT_GE(item.size(), 5u);
    EXPECT_GE(item[0].get<double>(), 0.0);
    EXPECT_LE(item[0].get<double>(), 18.0) << "inside the sample clips";
    EXPECT_FALSE(item[4].get<std::string>().empty());
  }
  EXPECT_EQ(call("GET", "/api/danmaku?videoUrl=" + QUrl::toPercentEncoding(url)).raw, first.raw);
  const Result other = call(
      "GET", "/api/danmaku?videoUrl=" + QUrl::toPercentEncoding(kBase + "/play/1013/lanzhou/2"));
  EXPECT_NE(other.raw, first.raw);

  const Result unknown = call("GET", "/api/danmaku?videoUrl=https%3A%2F%2Felsewhere%2Fx");
  EXPECT_EQ(unknown.status, 200);
  EXPECT_TRUE(unknown.body["danmuku"].empty());
  EXPECT_EQ(call("GET", "/api/danmaku").status, 400);
}

TEST_F(PlaybackTest, MarkedVideosServeGzippedDanmaku) {
  // 1004 is marked "danmaku_gzip" in the sample data.
  const QString url = kBase + "/play/1004/lanzhou/1";
  const Result result = call("GET", "/api/danmaku?videoUrl=" + QUrl::toPercentEncoding(url));
  ASSERT_EQ(result.status, 200);
  ASSERT_GE(result.raw.size(), 2);
  EXPECT_EQ(quint8(result.raw[0]), 0x1f);
  EXPECT_EQ(quint8(result.raw[1]), 0x8b);
  const Json document = Json::parse(gunzip(result.raw).toStdString());
  EXPECT_EQ(document["danmuku"], catalogue().danmaku().items(url));
}

TEST_F(PlaybackTest, GuestModeOffRefusesGuestsTheDetail) {
  catalogue().guestConfig()["enabled"] = false;
  const Result guest = call("GET", "/api/videos/1001");
  EXPECT_EQ(guest.status, 401);
  EXPECT_EQ(guest.code(), 4012);
  EXPECT_EQ(call("GET", "/api/videos/1001", nullptr, signIn()).code(), 0);
}

}  // namespace
}  // namespace vorn::testing
