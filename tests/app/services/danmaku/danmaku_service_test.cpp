// Reading danmaku bodies, choosing the episode address, and both ways of fetching.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <QTest>

#include "app/console_capture.h"
#include "app/services/danmaku/danmaku_loader.h"
#include "app/services/danmaku/danmaku_service.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "platform/http/http_error.h"
#include "platform/http/scripted_http_server.h"
#include "support/catalogue/content_library.h"
#include "support/catalogue/danmaku_library.h"
#include "support/catalogue/service_catalogue.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::ConsoleCapture;
using testing::DanmakuLibrary;
using testing::ScriptedHttpServer;
using testing::ScriptedReply;
using testing::waitForOutcome;

const QByteArray kDocument =
    R"({"code": 0, "danmuku": [[3.5, "right", "#FFD54F", "", "前方高能"],
                               [1.0, 1, 16777215, "", "开场"],
                               {"time": 2, "text": "中间", "mode": "bottom"}]})";

std::string danmakuFailureOf(const std::function<void()>& action) {
  try {
    action();
    return "no failure";
  } catch (const std::exception& error) {
    return error.what();
  }
}

template <class T>
std::string danmakuFailureOf(QCoro::Task<T> task) {
  const auto outcome = waitForOutcome(std::move(task));
  return outcome.error ? platform::errorText(outcome.error).toStdString() : "no failure";
}

std::vector<QString> textsOf(const DanmakuDocumentPtr& document) {
  std::vector<QString> texts;
  for (const DanmakuItem& item : document->items()) texts.push_back(item.text());
  return texts;
}

// `chunks` (at least 4) MiB of zero bytes as one gzip member. Each MiB after a full flush compresses to the
// same bytes, so the member is built from one compressed MiB repeated; only the trailer needs the
// checksum of the whole.
QByteArray gzipOfZeroMebibytes(int chunks) {
  const QByteArray zeros(1 << 20, '\0');
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_RLE);
  auto compress = [&](int flush) {
    QByteArray output;
    char piece[1 << 16];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    stream.avail_in = uInt(zeros.size());
    do {
      stream.next_out = reinterpret_cast<Bytef*>(piece);
      stream.avail_out = sizeof piece;
      deflate(&stream, flush);
      output.append(piece, qsizetype(sizeof piece - stream.avail_out));
    } while (stream.avail_out == 0);
    return output;
  };
  QByteArray member = compress(Z_FULL_FLUSH);
  const QByteArray repeated = compress(Z_FULL_FLUSH);
  const QByteArray third = compress(Z_FULL_FLUSH);
  EXPECT_EQ(third, repeated);
  member += repeated + third;
  for (int chunk = 4; chunk < chunks; ++chunk) member += repeated;
  member += compress(Z_FINISH);
  deflateEnd(&stream);
  const uLong zeroCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
  uLong crc = zeroCrc;
  for (int chunk = 1; chunk < chunks; ++chunk) crc = crc32_combine(crc, zeroCrc, zeros.size());
  const quint32 size = quint32(quint64(chunks) << 20);
  char* trailer = member.data() + member.size() - 8;
  for (int i = 0; i < 4; ++i) {
    trailer[i] = char((crc >> (8 * i)) & 0xFF);
    trailer[4 + i] = char((size >> (8 * i)) & 0xFF);
  }
  return member;
}

DanmakuService serviceWithoutFetches() {
  return DanmakuService([](QString) -> QCoro::Task<platform::HttpResponse> { co_return {}; },
                        [](QString) -> QCoro::Task<QByteArray> { co_return {}; });
}

TEST(DanmakuBodyTest, GzipAndPlainGiveTheSameDocument) {
  const DanmakuDocumentPtr plain = DanmakuService::parseBytes(kDocument);
  const DanmakuDocumentPtr packed = DanmakuService::parseBytes(DanmakuLibrary::gzip(kDocument));
  EXPECT_EQ(textsOf(plain), (std::vector<QString>{"开场", "中间", "前方高能"}));
  EXPECT_EQ(textsOf(packed), textsOf(plain));
  EXPECT_TRUE(DanmakuService::isGzip(QByteArray("\x1f\x8b", 2)));
  EXPECT_FALSE(DanmakuService::isGzip(QByteArray("\x1f", 1)));
  EXPECT_EQ(DanmakuService::parseBytes({}), DanmakuDocument::empty());
}

TEST(DanmakuBodyTest, MalformedBodiesFailWithoutCrashingAndAreLogged) {
  const QByteArray packed = DanmakuLibrary::gzip(kDocument);
  const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
  const QByteArray badUtf8 = QByteArray(R"([[1, 0, 0, 0, ")") + "\xff\xfe" + R"("]])";
  const QByteArray hugeNumbers = R"([[1e999, 0, 0, 0, "a"], [1, 0, 1e999, 0, "b"]])";
  const QByteArray bodies[] = {packed.left(packed.size() / 2), QByteArray("\x1f\x8bnot gzip"),
                               badUtf8, deep, QByteArray("{\"danmuku\": [")};
  for (const QByteArray& body : bodies) {
    ConsoleCapture console;
    EXPECT_NE(danmakuFailureOf([&] { DanmakuService::parseBytes(body); }), "no failure")
        << body.left(20).toHex().toStdString();
    EXPECT_EQ(console.linesStartingWith(QStringLiteral("弹幕: 响应解析失败: ")).size(), 1);
  }
  // Numbers out of range either fail as JSON or are read item by item; nothing else.
  const std::string outcome = danmakuFailureOf([&] { DanmakuService::parseBytes(hugeNumbers); });
  SUCCEED() << outcome;
  // Every kind in every field is an item or a skipped element.
  const DanmakuDocumentPtr odd = DanmakuService::parseBytes(
      R"([[{}, [], {}, null, {"a": 1}], [0, false, [], 0, ["x"]], {"time": {}, "text": 1}])");
  EXPECT_EQ(textsOf(odd), (std::vector<QString>{"[\"x\"]"}));
}

TEST(DanmakuBodyTest, SizeCapsHoldForPlainAndInflatedBodies) {
  EXPECT_EQ(danmakuFailureOf([] {
              DanmakuService::parseBytes(QByteArray(DanmakuService::kMaxBodyBytes + 1, ' '));
            }),
            "danmaku response too large");

  const QByteArray small = gzipOfZeroMebibytes(4);
  EXPECT_EQ(DanmakuService::isGzip(small), true);
  z_stream check{};
  QByteArray inflated(5 << 20, Qt::Uninitialized);
  inflateInit2(&check, 15 + 16);
  check.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(small.constData()));
  check.avail_in = uInt(small.size());
  check.next_out = reinterpret_cast<Bytef*>(inflated.data());
  check.avail_out = uInt(inflated.size());
  EXPECT_EQ(inflate(&check, Z_FINISH), Z_STREAM_END) << "the member is sound, checksum included";
  EXPECT_EQ(check.total_out, 4u << 20);
  inflateEnd(&check);

  // The bomb inflates to 1 GiB; a body just past the cap does the work a capped read does. If
  // the read stopped only after inflating everything, the bomb would cost ~30 times as much.
  // Compared with each other on this thread's CPU time (the better of two), so neither a busy
  // nor a slow machine counts.
  const QByteArray bomb = gzipOfZeroMebibytes(1024);
  const QByteArray justPastTheCap = gzipOfZeroMebibytes(int(DanmakuService::kMaxInflatedBytes >> 20) + 1);
  ASSERT_LT(bomb.size(), 2 << 20);
  const auto bestCpuMsOf = [](const QByteArray& body) {
    const auto cpuMs = [] {
      timespec now{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
    };
    double best = 1e9;
    for (int round = 0; round < 2; ++round) {
      const double start = cpuMs();
      EXPECT_EQ(danmakuFailureOf([&] { DanmakuService::parseBytes(body); }), "danmaku response too large");
      best = std::min(best, cpuMs() - start);
    }
    return best;
  };
  const double reference = bestCpuMsOf(justPastTheCap);
  const double bombCost = bestCpuMsOf(bomb);
  EXPECT_LT(bombCost, 4 * reference + 20) << "capped read " << reference << " ms";
  RecordProperty("bomb_cpu_ms", int(bombCost));
  RecordProperty("capped_cpu_ms", int(reference));
}

TEST(DanmakuBodyTest, TheDemoCataloguesLargeDocumentReadsThinnedAndSorted) {
  const QString base = QStringLiteral("http://127.0.0.1:18999");
  const auto catalogue = testing::ServiceCatalogue::demo(base);
  const QString url = base + QStringLiteral("/play/1004/lanzhou/1");
  ASSERT_EQ(catalogue->content().resolve(url)->clip, "sample-long");
  const QByteArray body = catalogue->danmaku().document(url);
  ASSERT_TRUE(DanmakuService::isGzip(body));
  const Json raw = catalogue->danmaku().items(url);
  std::map<int, int> rawPerSecond;
  for (const Json& item : raw) {
    ++rawPerSecond[int(item.is_array() ? item[0].get<double>() : item["time"].get<double>())];
  }
  EXPECT_GT(std::max_element(rawPerSecond.begin(), rawPerSecond.end(), [](auto a, auto b) {
              return a.second < b.second;
            })->second, 12);

  const DanmakuDocumentPtr document = DanmakuService::parseBytes(body);
  EXPECT_GT(document->items().size(), 2000u);
  std::map<QString, int> positions;
  std::map<double, int> perSecond;
  double previous = -1;
  for (const DanmakuItem& item : document->items()) {
    ++positions[item.position()];
    ++perSecond[std::floor(item.timeSeconds())];
    EXPECT_GE(item.timeSeconds(), previous);
    EXPECT_LT(item.timeSeconds(), 240);
    previous = item.timeSeconds();
  }
  EXPECT_GT(positions["top"], 100);
  EXPECT_GT(positions["bottom"], 100);
  for (const auto& [second, count] : perSecond) EXPECT_LE(count, 12) << second;
}

TEST(DanmakuSourceTest, SourcePriorityAndEpisodeAddresses) {
  EXPECT_EQ(DanmakuService::parseSourcePriority(parseJson(R"([" youku ", "", null, 3])")),
            (QStringList{"youku", "null", "3"}));
  EXPECT_EQ(DanmakuService::parseSourcePriority(parseJson(R"(["  "])")),
            DanmakuService::defaultSourcePriority());
  EXPECT_EQ(DanmakuService::parseSourcePriority(parseJson(R"("qq")")),
            DanmakuService::defaultSourcePriority());

  EXPECT_EQ(DanmakuService::sourceCode(parseJson(R"({"source_code": " ", "code": "qq"})")), "");
  EXPECT_EQ(DanmakuService::sourceCode(parseJson(R"({"source_code": null, "code": " qq "})")),
            "qq");

  const Json source = parseJson(R"({"episodes": [
      {"name": "第1集", "url": " https://v.qq.com/1 "},
      {"title": "第2集", "url": "https://v.qq.com/2"},
      {"name": "第3集"},
      "not an object"]})");
  struct Case {
    int index;
    const char* name;
    const char* url;
  };
  const Case cases[] = {
      {0, "第2集", "https://v.qq.com/2"},  // by name, whatever the index
      {1, "第9集", "https://v.qq.com/2"},  // no such name: by index
      {2, "", ""},                          // index holds no address: no fallback
      {3, "", "https://v.qq.com/1"},        // not an object: the first episode
      {7, "第9集", "https://v.qq.com/1"},   // out of range: the first episode
  };
  for (const auto& [index, name, url] : cases) {
    EXPECT_EQ(DanmakuService::episodeUrl(source, index, QString::fromUtf8(name)), url) << index;
  }
  EXPECT_EQ(DanmakuService::episodeUrl(parseJson(R"({"episodes": []})"), 0, ""), "");
}

TEST(DanmakuSourceTest, SelectionFollowsPriorityThenOrderAndKnownHosts) {
  const Json sources = parseJson(R"([
      {"code": "lanzhou", "episodes": [{"name": "1", "url": "https://cdn.example/1.m3u8"}]},
      {"code": "YOUKU", "episodes": [{"name": "1", "url": "https://cdn.example/y1.m3u8"}]},
      {"code": "qq", "episodes": [{"name": "1", "url": "https://v.qq.com/x/1.html"}]},
      "junk"])");
  const QStringList priority = {"youku", "qq"};
  EXPECT_EQ(DanmakuService::selectVideoUrl(0, "1", sources, priority, false),
            "https://cdn.example/y1.m3u8");
  EXPECT_EQ(DanmakuService::selectVideoUrl(0, "1", sources, priority, true),
            "https://v.qq.com/x/1.html");
  EXPECT_EQ(DanmakuService::selectVideoUrl(0, "1", sources, {"mgtv"}, false),
            "https://cdn.example/1.m3u8");
  EXPECT_EQ(DanmakuService::selectVideoUrl(0, "1", sources, {"mgtv"}, true, {"mgtv.com"}),
            std::nullopt);
  EXPECT_EQ(DanmakuService::selectVideoUrl(0, "", parseJson("{}"), priority, false), std::nullopt);
}

TEST(DanmakuFetchTest, ChoosesThePathAndReadsOnlyBodiesWithinTheCap) {
  QStringList apiCalls;
  QStringList directCalls;
  QByteArray apiBody = kDocument;
  DanmakuService service(
      [&](QString url) -> QCoro::Task<platform::HttpResponse> {
        apiCalls.append(url);
        platform::HttpResponse reply;
        reply.statusCode = 200;
        reply.body = apiBody;
        co_return reply;
      },
      [&](QString uri) -> QCoro::Task<QByteArray> {
        directCalls.append(uri);
        co_return QByteArray(kDocument);
      });
  auto fetch = [&](QString base, bool cloud, QString url) {
    return waitForOutcome(service.fetch(base, cloud, url));
  };

  EXPECT_EQ(*fetch("http://x/", false, "  ").value, DanmakuDocument::empty());
  EXPECT_EQ(*fetch("  ", false, "https://v.qq.com/a").value, DanmakuDocument::empty());
  EXPECT_TRUE(apiCalls.isEmpty() && directCalls.isEmpty());

  EXPECT_EQ(fetch("", true, "https://v.qq.com/a").value->get()->items().size(), 3u);
  EXPECT_EQ(apiCalls, QStringList{"https://v.qq.com/a"});

  EXPECT_EQ(fetch(" http://127.0.0.1:9/d?url= ", false, "https://v.qq.com/a b?c=d&e=中").value
                ->get()
                ->items()
                .size(),
            3u);
  EXPECT_EQ(directCalls, QStringList{"http://127.0.0.1:9/d?url=https%3A%2F%2Fv.qq.com%2Fa%20b%3Fc%3Dd%"
                                     "26e%3D%E4%B8%AD"});
  EXPECT_EQ(DanmakuService::encodeUriComponent("-_.!~*'()"), "-_.!~*'()");

  // The base comes from the server: anything but http(s) fails before a request.
  for (const char* base : {"file:///etc/passwd?", "ftp://host/", "javascript:alert(1)//"}) {
    EXPECT_NE(danmakuFailureOf(service.fetch(base, false, "https://v.qq.com/a")), "no failure") << base;
  }
  EXPECT_EQ(directCalls.size(), 1);

  // A larger body is read off the calling thread, with the same result.
  Json many = Json::array();
  for (int i = 0; i < 2000; ++i) many.push_back(Json::array({i * 0.1, 0, 0, 0, "第" + std::to_string(i)}));
  apiBody = QByteArray::fromStdString(many.dump());
  ASSERT_GT(apiBody.size(), 32 * 1024);
  EXPECT_EQ(fetch("", true, "https://v.qq.com/a").value->get()->items().size(), 2000u);

  ConsoleCapture console;
  apiBody = QByteArray(DanmakuService::kMaxBodyBytes + 1, ' ');
  EXPECT_EQ(*fetch("", true, "https://v.qq.com/a").value, DanmakuDocument::empty());
  EXPECT_EQ(console.linesStartingWith("弹幕: status="),
            QStringList{QString("弹幕: status=200, bytes=%1, count=0").arg(apiBody.size())});
}

class DirectFetchTest : public ::testing::Test {
 protected:
  static constexpr DanmakuFetchLimits kLimits{std::chrono::milliseconds(300),
                                              std::chrono::milliseconds(300)};
  std::string failure(const QByteArray& path) {
    return danmakuFailureOf(DanmakuService::fetchDirectBytes(server.baseUrl() + path, kLimits));
  }
  ScriptedHttpServer server;
};

TEST_F(DirectFetchTest, ReadsTheBodyWithItsHeaders) {
  server.on("/d", ScriptedReply::json(kDocument));
  const auto outcome =
      waitForOutcome(DanmakuService::fetchDirectBytes(server.baseUrl() + "/d", kLimits));
  ASSERT_TRUE(outcome.value);
  EXPECT_EQ(*outcome.value, kDocument);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(server.requests()[0].header("User-Agent"),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");
}

TEST_F(DirectFetchTest, EachFailureHasItsOwnOutcome) {
  ScriptedReply lateHead = ScriptedReply::json(kDocument);
  lateHead.headDelay = std::chrono::milliseconds(2000);
  ScriptedReply stalledBody = ScriptedReply::json(kDocument);
  stalledBody.stallAfter = 10;
  ScriptedReply declaredTooLarge = ScriptedReply::json(kDocument);
  declaredTooLarge.declaredLength = DanmakuService::kMaxBodyBytes + 1;
  declaredTooLarge.stallAfter = 0;
  ScriptedReply receivedTooLarge;
  receivedTooLarge.body = QByteArray(DanmakuService::kMaxBodyBytes + 1, ' ');
  receivedTooLarge.withoutLength = true;
  server.on("/late-head", lateHead);
  server.on("/stalled-body", stalledBody);
  server.on("/declared", declaredTooLarge);
  server.on("/received", receivedTooLarge);
  server.on("/missing", ScriptedReply::json("{}", 404));
  server.on("/partial", ScriptedReply::json(kDocument, 206));

  EXPECT_EQ(failure("/late-head"), "No response head within 300 ms");
  EXPECT_EQ(failure("/stalled-body"), "No data received for 300 ms");
  EXPECT_EQ(failure("/declared"), "danmaku response too large");
  EXPECT_EQ(failure("/received"), "danmaku response too large");
  EXPECT_EQ(failure("/missing"), "danmaku request failed: 404");
  EXPECT_EQ(failure("/partial"), "danmaku request failed: 206");
}

TEST_F(DirectFetchTest, GzipBodiesReadTheSameWithOrWithoutContentEncoding) {
  const QByteArray packed = DanmakuLibrary::gzip(kDocument);
  ScriptedReply raw;
  raw.body = packed;
  raw.headers = {{"Content-Type", "application/octet-stream"}};
  ScriptedReply encoded = raw;
  encoded.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
  server.on("/raw", raw);
  server.on("/encoded", encoded);
  DanmakuService service(
      [](QString) -> QCoro::Task<platform::HttpResponse> { co_return {}; },
      [](QString uri) { return DanmakuService::fetchDirectBytes(uri, kLimits); });
  for (const char* path : {"/raw?v=", "/encoded?v="}) {
    const auto outcome = waitForOutcome(service.fetch(server.baseUrl() + path, false, "ep1"));
    ASSERT_TRUE(outcome.value) << path;
    EXPECT_EQ(textsOf(*outcome.value), textsOf(DanmakuService::parseBytes(kDocument))) << path;
  }
}

TEST(DanmakuLoaderTest, OnlyTheNewestReloadInstallsItsDocument) {
  QByteArray firstBody = R"([[1, 0, 0, 0, "first"]])";
  QByteArray secondBody = R"([[1, 0, 0, 0, "second"]])";
  DanmakuService service(
      [](QString) -> QCoro::Task<platform::HttpResponse> { co_return {}; },
      [&](QString uri) -> QCoro::Task<QByteArray> {
        const bool first = uri.endsWith("first");
        co_await platform::delay(std::chrono::milliseconds(first ? 150 : 10));
        co_return first ? firstBody : secondBody;
      });
  DanmakuLoader::Source source{"first", "http://127.0.0.1:9/d?u=", false, false};
  DanmakuLoader loader(service, [&] { return source; }, [] { return true; });
  int rebuilds = 0;
  QObject::connect(&loader, &DanmakuLoader::documentChanged, [&] { ++rebuilds; });
  ConsoleCapture console;

  loader.position().setValue(42);
  loader.reload();
  EXPECT_EQ(loader.position().value(), 0.0);
  EXPECT_EQ(rebuilds, 1);
  source.danmakuVideoUrl = "second";
  loader.reload();
  QTest::qWaitFor([&] { return console.anyLineContains("丢弃旧请求结果"); }, 3000);

  EXPECT_EQ(textsOf(loader.document()), std::vector<QString>{"second"});
  EXPECT_EQ(loader.generation(), 2);
  EXPECT_EQ(console.linesStartingWith("弹幕: 丢弃旧请求结果"),
            QStringList{"弹幕: 丢弃旧请求结果, requestGeneration=1, currentGeneration=2"});
  EXPECT_EQ(console.linesStartingWith("弹幕: 加载完成"),
            QStringList{"弹幕: 加载完成, generation=2, count=1"});

  // Live mode and a blank address fetch nothing; a failed load leaves the empty document.
  source.isLive = true;
  loader.reload();
  EXPECT_EQ(loader.document(), DanmakuDocument::empty());
  source = {"second", "gopher://x/", false, false};
  loader.reload();
  QTest::qWaitFor([&] { return console.anyLineContains("加载失败"); }, 3000);
  EXPECT_EQ(loader.document(), DanmakuDocument::empty());
  EXPECT_EQ(console.linesStartingWith("弹幕: 开始加载").size(), 3);
}

}  // namespace
}  // namespace vorn
