// Danmaku costs: one display frame of a full screen of comments, and reading an 8 MiB document
// against gzip and jq on the same file.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <zlib.h>

#include "app/services/danmaku/danmaku_service.h"
#include "app/features/player/danmaku_overlay.h"
#include "platform/core/json.h"

namespace {

using namespace vorn;

const char* const kPhrases[] = {"前方高能", "这段配乐太好听了", "笑死我了哈哈哈哈哈", "名场面来了",
                                "画面好美", "第一次看就被圈粉了，导演太会拍了", "泪目",
                                "有人和我一样是看了三遍的吗", "这个转场绝了", "哈哈哈"};

class BenchFrames : public DanmakuFrameDriver {
 public:
  void connect(std::function<void()>, std::function<void()>) override {}
  void setPassesRunning(bool) override {}
  void setFramesRunning(bool) override {}
};

// 160 scrolling comments on a 1920 x 1080 full screen, each frame moved on by 16 ms: the frame's
// layout (positions, invalidation) and the paint of the whole picture into an image.
void BM_DanmakuFrame(benchmark::State& state) {
  std::vector<DanmakuItem> items;
  for (int i = 0; i < 1000; ++i) {
    const double time = 100 + i * 0.01;
    items.emplace_back(time, time, QString::fromUtf8(kPhrases[i % std::size(kPhrases)]),
                       QStringLiteral("right"), 0xFFFFFF, 25);
  }
  auto document = std::make_shared<const DanmakuDocument>(std::move(items));
  DoubleNotifier position;
  position.setValue(110);
  qint64 now = 0;
  DanmakuOverlayDependencies dependencies;
  dependencies.nowMs = [&now] { return now; };
  dependencies.frames = std::make_unique<BenchFrames>();
  DanmakuSettings settings;
  settings.strokeMode = QStringLiteral("stroke");
  DanmakuOverlay overlay({document, &position, settings, true, 1.0}, std::move(dependencies));
  overlay.resize(1920, 1080);
  overlay.show();
  if (overlay.active().size() != 160) {
    state.SkipWithError("expected 160 comments on screen");
    return;
  }
  QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  std::int64_t frame = 0;
  for (auto _ : state) {
    now = (frame++ % 200) * 16;
    overlay.frame();
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    overlay.paintItems(painter, picture.rect());
    painter.end();
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.counters["active"] = double(overlay.active().size());
  // The frame's share of a 60 Hz frame (16.7 ms).
  state.counters["share_of_16_7ms"] = benchmark::Counter(
      double(state.iterations()) * 0.0167, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DanmakuFrame)->Unit(benchmark::kMicrosecond);

QByteArray gzipped(const QByteArray& data) {
  z_stream stream{};
  deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  QByteArray output(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = uInt(output.size());
  deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  output.resize(qsizetype(stream.total_out));
  return output;
}

// About 8 MiB of items in both forms with colours, positions and sizes of every kind.
QByteArray largeDocument() {
  Json list = Json::array();
  std::size_t size = 2;
  for (int i = 0; size < 8 * 1024 * 1024 - 200; ++i) {
    const double time = i * 0.037;
    const std::string phrase = kPhrases[i % std::size(kPhrases)];
    if (i % 3 == 0) {
      Json item = Json::object();
      item["time"] = time;
      item["text"] = phrase;
      item["color"] = i % 2 ? Json(16777215) : Json("#FFD54F");
      item["mode"] = i % 7 == 0 ? "top" : "right";
      size += item.dump().size() + 1;
      list.push_back(std::move(item));
    } else {
      Json item = Json::array({time, i % 11 == 0 ? "2" : "right", "#4FC3F7", "", phrase, "", "",
                               "25"});
      size += item.dump().size() + 1;
      list.push_back(std::move(item));
    }
  }
  return QByteArray::fromStdString(list.dump());
}

double jqMilliseconds(const QString& file) {
  double best = 1e18;
  for (int round = 0; round < 2; ++round) {
    QProcess shell;
    QElapsedTimer clock;
    clock.start();
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("gzip -dc '%1' | jq length").arg(file)});
    if (!shell.waitForFinished(60000) || shell.exitCode() != 0) return -1;
    best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
  }
  return best;
}

// parseBytes of an 8 MiB document, gzip-compressed, against `gzip -dc FILE | jq length`.
void BM_DanmakuParseBytes(benchmark::State& state) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("danmaku.json.gz"));
  const QByteArray compressed = gzipped(largeDocument());
  {
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(compressed);
  }
  QFile in(file);
  in.open(QIODevice::ReadOnly);
  const QByteArray bytes = in.readAll();
  const double jq = jqMilliseconds(file);
  QElapsedTimer clock;
  qint64 spentNs = 0;
  for (auto _ : state) {
    clock.start();
    benchmark::DoNotOptimize(DanmakuService::parseBytes(bytes));
    spentNs += clock.nsecsElapsed();
  }
  const double ours = double(spentNs) / 1e6 / double(state.iterations());
  state.counters["compressed_bytes"] = double(bytes.size());
  state.counters["parse_ms"] = ours;
  if (jq > 0) {
    state.counters["gzip_jq_ms"] = jq;
    state.counters["ratio_to_gzip_jq"] = ours / jq;
  }
}
BENCHMARK(BM_DanmakuParseBytes)->Unit(benchmark::kMillisecond);

}  // namespace
