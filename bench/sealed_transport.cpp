// What the sealed transport costs. The client's side of the cryptography on
// its own (sealing a request body; opening a sealed JSON reply: Base64,
// AES-256-GCM and the JSON parse, next to the parse alone), and whole requests
// through a window's shared API client against the fake service on
// 127.0.0.1: a sealed GET (POST "/api/sync/push") next to a plain GET of the
// same reply. The service seals every reply on the client's thread, so the
// sealed round trip is measured once more with each reply sealed once before
// the loop: the client's side alone.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QUrl>
#include <map>
#include <memory>
#include <optional>

#include "app/config/build_settings.h"
#include "app/crypto/sealed_message.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "platform/http/http_response.h"
#include "probe_window.h"
#include "support/fake_service.h"
#include "support/key_exchange_peer.h"
#include "support/sealed_transport_peer.h"

namespace {

using Json = vorn::Json;
using vorn::SealedMessage;
using vorn::SessionKeySnapshot;
using vorn::testing::FakeReply;
using vorn::testing::RecordedRequest;

constexpr qint64 kNowMs = 1'700'000'000'000;
const QString kSealedPath = QStringLiteral("/api/videos/list");
const QString kPlainPath = QStringLiteral("/api/danmaku");

// A reply of the service's shape, its JSON text about `bytes` long: a list
// of video maps.
const QByteArray& replyOfSize(qint64 bytes) {
  static std::map<qint64, QByteArray> made;
  QByteArray& text = made[bytes];
  if (!text.isEmpty()) return text;
  Json list = Json::array();
  Json reply = {{"code", 0}, {"msg", "ok"}, {"data", {{"list", Json::array()}}}};
  std::size_t size = reply.dump().size();
  for (int id = 1; size < static_cast<std::size_t>(bytes); ++id) {
    Json video = {{"vod_id", id},
                  {"vod_name", "示例影片 " + std::to_string(id)},
                  {"vod_pic", "https://img.example/poster/" + std::to_string(id) + ".jpg"},
                  {"vod_score", 7.5},
                  {"vod_blurb", std::string(80, 'x')}};
    size += video.dump().size() + 1;
    list.push_back(std::move(video));
  }
  reply["data"]["list"] = std::move(list);
  text = QByteArray::fromStdString(reply.dump());
  return text;
}

SessionKeySnapshot sessionKeys() {
  return {QByteArray(32, '\x11').toBase64(), QByteArray(32, '\x22').toBase64()};
}

void BM_SealRequestBody(benchmark::State& state) {
  const SessionKeySnapshot keys = sessionKeys();
  const QByteArray& body = replyOfSize(state.range(0));
  for (auto _ : state) {
    vorn::EncryptedPayload sealed = SealedMessage::seal(keys, body, kNowMs);
    benchmark::DoNotOptimize(sealed);
  }
  state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_SealRequestBody)
    ->Arg(16 << 10)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

void openSealedReplies(benchmark::State& state, vorn::platform::ResponseType type) {
  const SessionKeySnapshot keys = sessionKeys();
  const QByteArray& reply = replyOfSize(state.range(0));
  const QByteArray bundle = SealedMessage::seal(keys, reply, kNowMs).c;
  for (auto _ : state) {
    vorn::OpenedReply opened = SealedMessage::openReply(bundle, keys.aesKey, type);
    benchmark::DoNotOptimize(opened);
  }
  state.SetBytesProcessed(state.iterations() * reply.size());
}

void BM_OpenSealedReply(benchmark::State& state) {
  openSealedReplies(state, vorn::platform::ResponseType::json);
}
BENCHMARK(BM_OpenSealedReply)
    ->Arg(1 << 10)
    ->Arg(16 << 10)
    ->Arg(32 << 10)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

// Opening without the JSON parse: Base64, AES-256-GCM and the UTF-8 check.
void BM_OpenSealedBytes(benchmark::State& state) {
  openSealedReplies(state, vorn::platform::ResponseType::bytes);
}
BENCHMARK(BM_OpenSealedBytes)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// The share of the JSON parse in opening a reply.
void BM_ParseReply(benchmark::State& state) {
  const QByteArray& reply = replyOfSize(state.range(0));
  for (auto _ : state) {
    std::optional<Json> parsed = vorn::tryParseJson(vorn::byteView(reply));
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_ParseReply)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// The outer body of a sealed reply, {"bundle": "<Base64>"}, through the general
// parse: the most a reader of that one shape could save.
void BM_ParseSealedOuterBody(benchmark::State& state) {
  const QByteArray& reply = replyOfSize(state.range(0));
  const QByteArray bundle = SealedMessage::seal(sessionKeys(), reply, kNowMs).c;
  const QByteArray body = QByteArray::fromStdString(Json{{"bundle", bundle.toStdString()}}.dump());
  for (auto _ : state) {
    std::optional<Json> parsed = vorn::tryParseJson(vorn::byteView(body));
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ParseSealedOuterBody)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

void BM_SealThenOpen(benchmark::State& state) {
  const SessionKeySnapshot keys = sessionKeys();
  const QByteArray& reply = replyOfSize(state.range(0));
  for (auto _ : state) {
    const QByteArray bundle = SealedMessage::seal(keys, reply, kNowMs).c;
    vorn::OpenedReply opened =
        SealedMessage::openReply(bundle, keys.aesKey, vorn::platform::ResponseType::json);
    benchmark::DoNotOptimize(opened);
  }
  state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_SealThenOpen)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// What handing work to a worker and resuming from the event loop costs on its
// own, next to running it here and resuming from the event loop: the time a
// body must take to seal or open before the worker pays off.
void BM_ResumeAfterWork(benchmark::State& state) {
  const bool onWorker = state.range(0) != 0;
  for (auto _ : state) {
    const int value = QCoro::waitFor(vorn::platform::runHereOrOnWorker(onWorker, [] { return 1; }));
    benchmark::DoNotOptimize(value);
  }
  state.SetLabel(onWorker ? "on a worker" : "here");
}
BENCHMARK(BM_ResumeAfterWork)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

template <class T>
QCoro::Task<std::optional<T>> valueOrNothing(QCoro::Task<T> task, QString* failure) {
  try {
    co_return co_await task;
  } catch (const std::exception& error) {
    *failure = QString::fromUtf8(error.what());
  }
  co_return std::nullopt;
}

QCoro::Task<bool> succeeded(QCoro::Task<void> task, QString* failure) {
  try {
    co_await task;
    co_return true;
  } catch (const std::exception& error) {
    *failure = QString::fromUtf8(error.what());
  }
  co_return false;
}

FakeReply payloadReply(const RecordedRequest& request) {
  return FakeReply::text(replyOfSize(request.queryValue(QStringLiteral("size")).toLongLong()), 200,
                         "application/json");
}

// The fake service with the key exchange and the sealed transport, and one
// main window's API side started against it (keys exchanged).
class Loopback {
 public:
  // Made on first use; ended by main() while Qt is still up.
  static std::unique_ptr<Loopback>& slot() {
    static std::unique_ptr<Loopback> loopback;
    return loopback;
  }
  static Loopback& instance() {
    if (!slot()) slot().reset(new Loopback);
    return *slot();
  }

  const QString& failure() const { return failure_; }
  vorn::testing::SealedTransportPeer& sealedPeer() { return sealed_; }

  // A GET of `path`, or a POST with a body of `postBytes` when that is not 0.
  std::optional<vorn::platform::HttpResponse> get(const QString& path, qint64 size,
                                                  qint64 postBytes = 0) {
    vorn::platform::RequestOptions options;
    options.path = path;
    if (postBytes > 0) {
      options.method = "POST";
      options.body = Json{{"bundle", std::string(static_cast<std::size_t>(postBytes), 'A')}};
    }
    options.query = {{QStringLiteral("size"), QString::number(size)}};
    return QCoro::waitFor(valueOrNothing(window_->send(std::move(options)), &failure_));
  }

  // The same exchange through Qt's client alone, none of the window's stages:
  // a GET, or a POST of `postBody` when it is not empty. The reply's bytes.
  std::optional<QByteArray> bareExchange(const QString& path, qint64 size,
                                         const QByteArray& postBody) {
    QNetworkRequest request(
        QUrl(service_.baseUrl() + path + QStringLiteral("?size=") + QString::number(size)));
    QNetworkReply* reply = nullptr;
    if (postBody.isEmpty()) {
      reply = bare_.get(request);
    } else {
      request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
      reply = bare_.post(request, postBody);
    }
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    std::optional<QByteArray> body;
    if (reply->error() == QNetworkReply::NoError) body = reply->readAll();
    delete reply;
    return body;
  }

 private:
  Loopback() : sealed_(service_, keys_) {
    if (!service_.listen()) {
      failure_ = QStringLiteral("the fake service cannot listen");
      return;
    }
    service_.configDocument()["api_config"]["request"]["max_retries"] = 0;
    service_.setHandler("GET", kPlainPath, payloadReply);
    service_.setHandler("POST", kPlainPath, payloadReply);
    sealed_.setHandler("GET", kSealedPath, payloadReply);
    vorn::BuildSettings::Values values = vorn::BuildSettings::compiledValues();
    values.configUrl = service_.configUrl();
    const vorn::BuildSettings settings(values);
    window_ = std::make_unique<vorn::probe::ProbeWindow>(
        settings, vorn::platform::StandardFolders::under(home_.path()));
    QCoro::waitFor(succeeded(window_->start(), &failure_));
  }

  vorn::testing::FakeService service_;
  vorn::testing::KeyExchangePeer keys_{service_};
  vorn::testing::SealedTransportPeer sealed_;
  QTemporaryDir home_;
  std::unique_ptr<vorn::probe::ProbeWindow> window_;
  QNetworkAccessManager bare_;
  QString failure_;
};

void roundTrips(benchmark::State& state, const QString& path, qint64 postBytes = 0) {
  Loopback& loopback = Loopback::instance();
  if (!loopback.failure().isEmpty()) {
    state.SkipWithError(loopback.failure().toStdString().c_str());
    return;
  }
  const qint64 size = state.range(0);
  for (auto _ : state) {
    const auto reply = loopback.get(path, size, postBytes);
    if (!reply || reply->statusCode != 200 || !reply->data.is_object()) {
      state.SkipWithError(("request failed: " + loopback.failure()).toStdString().c_str());
      return;
    }
    benchmark::DoNotOptimize(reply->data);
  }
  state.SetBytesProcessed(state.iterations() * replyOfSize(size).size());
}

void BM_SealedRoundTrip(benchmark::State& state) { roundTrips(state, kSealedPath); }
BENCHMARK(BM_SealedRoundTrip)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SealedRoundTripClientSide(benchmark::State& state) {
  Loopback::instance().sealedPeer().setSealRepliesOnce(true);
  // The first request seals the reply; the loop's requests get that sealed form.
  Loopback::instance().get(kSealedPath, state.range(0));
  roundTrips(state, kSealedPath);
  Loopback::instance().sealedPeer().setSealRepliesOnce(false);
}
BENCHMARK(BM_SealedRoundTripClientSide)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PlainRoundTrip(benchmark::State& state) { roundTrips(state, kPlainPath); }
BENCHMARK(BM_PlainRoundTrip)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A sealed request is a POST: the same plain reply to a POST whose body is as
// long as a sealed GET's {"bundle"} (about 600 bytes), the transport's share.
void BM_PlainPostRoundTrip(benchmark::State& state) { roundTrips(state, kPlainPath, 600); }
BENCHMARK(BM_PlainPostRoundTrip)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Qt's client alone against the same service, a GET and a POST with a body as
// long as a sealed GET's: the share of Qt's own upload path (the body is
// handed from this thread to Qt's network thread when that thread asks for it)
// in the gap between a POST and a GET.
void bareRoundTrips(benchmark::State& state, qint64 postBytes) {
  Loopback& loopback = Loopback::instance();
  if (!loopback.failure().isEmpty()) {
    state.SkipWithError(loopback.failure().toStdString().c_str());
    return;
  }
  const qint64 size = state.range(0);
  const QByteArray body =
      postBytes > 0
          ? QByteArray::fromStdString(
                Json{{"bundle", std::string(static_cast<std::size_t>(postBytes), 'A')}}.dump())
          : QByteArray();
  for (auto _ : state) {
    const std::optional<QByteArray> reply = loopback.bareExchange(kPlainPath, size, body);
    if (!reply) {
      state.SkipWithError("request failed");
      return;
    }
    benchmark::DoNotOptimize(reply->constData());
  }
  state.SetBytesProcessed(state.iterations() * replyOfSize(size).size());
}

void BM_QtGetRoundTrip(benchmark::State& state) { bareRoundTrips(state, 0); }
BENCHMARK(BM_QtGetRoundTrip)->Arg(1 << 10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtPostRoundTrip(benchmark::State& state) { bareRoundTrips(state, 600); }
BENCHMARK(BM_QtPostRoundTrip)->Arg(1 << 10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Loopback::slot().reset();
  benchmark::Shutdown();
  return 0;
}
