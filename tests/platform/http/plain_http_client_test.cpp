// PlainHttpClient: downloads streamed into a file with progress, the size cap, the pause limit,
// cancellation and closing the client.
#include "platform/http/plain_http_client.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryFile>
#include <QTimer>

#include "platform/http/http_test_support.h"
#include "platform/http/response_too_large_error.h"
#include "platform/http/scripted_http_server.h"

namespace vorn::platform {
namespace {

using testing::errorOf;
using testing::finish;
using testing::responseOf;
using testing::runTask;
using testing::ScriptedHttpServer;
using testing::ScriptedReply;
using namespace std::chrono_literals;

QByteArray patternedBytes(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

ScriptedReply dribbled(const QByteArray& body, qsizetype chunk, std::chrono::milliseconds gap) {
  ScriptedReply reply;
  reply.body = body;
  reply.chunkSize = chunk;
  reply.chunkInterval = gap;
  return reply;
}

RequestOptions at(const ScriptedHttpServer& server, const QString& path) {
  RequestOptions options;
  options.path = server.baseUrl() + path;
  return options;
}

TEST(PlainHttpClientTest, DownloadStreamsTheBodyIntoTheFileAndReportsProgress) {
  const QByteArray body = patternedBytes(64 * 1024);
  ScriptedHttpServer server;
  server.on("/file", dribbled(body, 8 * 1024, 10ms));
  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  std::vector<std::pair<qint64, qint64>> progress;
  DownloadOptions download;
  download.sink = &file;
  download.progress = [&](qint64 received, qint64 total) {
    progress.emplace_back(received, total);
  };
  PlainHttpClient client;

  const auto result = finish(client.download(at(server, "/file"), download));

  ASSERT_NE(responseOf(result), nullptr) << errorOf(result)->what();
  EXPECT_EQ(responseOf(result)->statusCode, 200);
  EXPECT_TRUE(responseOf(result)->body.isEmpty());
  file.seek(0);
  EXPECT_EQ(file.readAll(), body);
  ASSERT_GE(progress.size(), 2u);
  for (std::size_t i = 1; i < progress.size(); ++i) {
    EXPECT_GT(progress[i].first, progress[i - 1].first);
  }
  EXPECT_EQ(progress.back(), std::make_pair(qint64(body.size()), qint64(body.size())));
}

TEST(PlainHttpClientTest, SizeCapFailsByDeclaredLengthUpFrontOrWhileStreaming) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    qint64 cap;
    std::optional<bool> byDeclaredLength;  // none: the download succeeds
  };
  ScriptedReply declared = dribbled(patternedBytes(2000), 500, 10ms);
  ScriptedReply undeclared = dribbled(patternedBytes(3000), 500, 10ms);
  undeclared.withoutLength = true;
  const Case cases[] = {
      {"declared length over the cap", declared, 1000, true},
      {"undeclared body grows over the cap", undeclared, 1000, false},
      {"body exactly at the cap", dribbled(patternedBytes(1000), 300, 5ms), 1000, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server;
    server.on("/file", c.reply);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    DownloadOptions download;
    download.sink = &sink;
    download.maxBytes = c.cap;
    int progressCalls = 0;
    download.progress = [&](qint64, qint64) { ++progressCalls; };
    PlainHttpClient client;

    std::optional<ResponseTooLargeError> tooLarge;
    try {
      runTask(client.download(at(server, "/file"), download));
    } catch (const ResponseTooLargeError& error) {
      tooLarge = error;
    }

    EXPECT_LE(sink.size(), c.cap);
    if (!c.byDeclaredLength) {
      EXPECT_FALSE(tooLarge.has_value());
      EXPECT_EQ(sink.data(), c.reply.body);
      continue;
    }
    ASSERT_TRUE(tooLarge.has_value());
    EXPECT_EQ(tooLarge->byDeclaredLength(), *c.byDeclaredLength);
    EXPECT_EQ(tooLarge->limit(), c.cap);
    if (*c.byDeclaredLength) {
      EXPECT_EQ(sink.size(), 0);
      EXPECT_EQ(progressCalls, 0);
    }
  }
}

TEST(PlainHttpClientTest, PauseInsideTheBodyFailsAsReceiveTimeOut) {
  ScriptedHttpServer server;
  ScriptedReply stalled = dribbled(patternedBytes(4000), 1000, 10ms);
  stalled.stallAfter = 2000;
  server.on("/file", stalled);
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  DownloadOptions download;
  download.sink = &sink;
  download.idleTimeout = 300ms;
  PlainHttpClient client;
  client.options().receiveTimeout = 60s;

  const auto result = finish(client.download(at(server, "/file"), download));

  ASSERT_NE(errorOf(result), nullptr);
  EXPECT_EQ(errorOf(result)->kind(), HttpError::Kind::receiveTimeout);
  // The pause limit's own failure: the client's receive limit (60 s) fails as
  // receiveTimeout too, later.
  EXPECT_EQ(errorOf(result)->what(), std::string("No data received for 300 ms"));
  EXPECT_EQ(sink.size(), 2000);
}

TEST(PlainHttpClientTest, CancellingDuringTheTransferStopsItAndItsProgress) {
  ScriptedHttpServer server;
  server.on("/file", dribbled(patternedBytes(100 * 1000), 1000, 20ms));
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  CancelToken token;
  int progressCalls = 0;
  DownloadOptions download;
  download.sink = &sink;
  download.progress = [&](qint64, qint64) {
    if (++progressCalls == 3) token.cancel("stopped by user");
  };
  RequestOptions options = at(server, "/file");
  options.cancelToken = token;
  PlainHttpClient client;

  const auto result = finish(client.download(options, download));
  const int callsAtEnd = progressCalls;
  QEventLoop settle;
  QTimer::singleShot(200ms, &settle, &QEventLoop::quit);
  settle.exec();

  ASSERT_NE(errorOf(result), nullptr);
  EXPECT_EQ(errorOf(result)->kind(), HttpError::Kind::cancel);
  EXPECT_EQ(errorOf(result)->message(), "stopped by user");
  EXPECT_LE(callsAtEnd, 4);
  EXPECT_EQ(progressCalls, callsAtEnd);
  EXPECT_LT(sink.size(), 100 * 1000);
}

TEST(PlainHttpClientTest, ClosingTheClientDropsItsTransfersAsCancelled) {
  ScriptedHttpServer server;
  server.on("/file", dribbled(patternedBytes(100 * 1000), 1000, 20ms));
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  DownloadOptions download;
  download.sink = &sink;
  auto client = std::make_unique<PlainHttpClient>();
  auto task = client->download(at(server, "/file"), download);
  QTimer::singleShot(100ms, [&] { client.reset(); });

  const auto result = finish(std::move(task));

  ASSERT_NE(errorOf(result), nullptr);
  EXPECT_EQ(errorOf(result)->kind(), HttpError::Kind::cancel);
}

TEST(PlainHttpClientTest, BodiesOfOtherStatusesStayInTheResponseAndGetHasACap) {
  ScriptedHttpServer server;
  server.on("/missing", ScriptedReply::json(R"({"error":"gone"})", 404));
  server.on("/small", ScriptedReply::json(R"({"status":"OK"})"));
  PlainHttpClient client;
  client.options().validateStatus = [](int status) { return status < 500; };

  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  DownloadOptions download;
  download.sink = &sink;
  const auto missing = finish(client.download(at(server, "/missing"), download));
  ASSERT_NE(responseOf(missing), nullptr) << errorOf(missing)->what();
  EXPECT_EQ(responseOf(missing)->statusCode, 404);
  EXPECT_EQ(responseOf(missing)->data, vorn::Json({{"error", "gone"}}));
  EXPECT_EQ(sink.size(), 0);

  const auto small = finish(client.get(at(server, "/small"), 1024));
  ASSERT_NE(responseOf(small), nullptr) << errorOf(small)->what();
  EXPECT_EQ(responseOf(small)->data["status"], "OK");
  EXPECT_THROW(runTask(client.get(at(server, "/small"), 5)), ResponseTooLargeError);
}

// An error page of a download ends at its own limit: the package's limit, smaller than the
// page, neither refuses it by its declared length nor when all of it comes in one read.
TEST(PlainHttpClientTest, ADownloadsErrorPageIsCutAtItsOwnLimitNotRefusedByThePackagesLimit) {
  ScriptedHttpServer server;
  ScriptedReply withLength;
  withLength.status = 404;
  withLength.body = QByteArray(5000, 'x');
  ScriptedReply withoutLength = withLength;
  withoutLength.withoutLength = true;
  server.on("/declared", withLength);
  server.on("/undeclared", withoutLength);
  PlainHttpClient client;
  client.options().validateStatus = [](int status) { return status < 500; };
  for (const char* path : {"/declared", "/undeclared"}) {
    SCOPED_TRACE(path);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    DownloadOptions download;
    download.sink = &sink;
    download.maxBytes = 1000;
    download.maxOtherBodyBytes = 100;
    const auto result = finish(client.download(at(server, path), download));
    ASSERT_NE(responseOf(result), nullptr) << errorOf(result)->what();
    EXPECT_EQ(responseOf(result)->statusCode, 404);
    EXPECT_EQ(sink.size(), 0);
  }
}

}  // namespace
}  // namespace vorn::platform
