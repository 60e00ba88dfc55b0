#include "player_harness.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "app/app_context.h"
#include "app/services/api/api_service.h"
#include "app/services/danmaku/danmaku_service.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/session/auth_service.h"
#include "app/features/player/video_player_widget.h"
#include "platform/core/errors.h"

namespace vorn::harness {

namespace {

QString textOf(const vorn::Json& value, const char* key) {
  const auto found = value.find(key);
  if (found == value.end() || !found->is_string()) return {};
  return QString::fromStdString(found->get<std::string>());
}

std::optional<MediaHeaders> headersOf(const vorn::Json& source) {
  const auto found = source.find("headers");
  if (found == source.end() || !found->is_object()) return std::nullopt;
  MediaHeaders headers;
  for (const auto& [key, value] : found->items()) {
    headers.insert(QString::fromStdString(key),
                   value.is_string() ? QString::fromStdString(value.get<std::string>())
                                     : QString::fromStdString(value.dump()));
  }
  return headers;
}

}  // namespace

std::optional<HarnessOptions> parseHarnessOptions(const QStringList& arguments) {
  HarnessOptions options;
  bool haveVideo = false;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const auto number = [&](qint64& target) {
      bool ok = false;
      if (i + 1 < arguments.size()) target = arguments[++i].toLongLong(&ok);
      return ok;
    };
    qint64 value = 0;
    if (argument == QStringLiteral("--video") && number(options.videoId)) {
      haveVideo = true;
    } else if (argument == QStringLiteral("--episode") && number(value) && value >= 1) {
      options.episode = static_cast<int>(value);
    } else if (argument == QStringLiteral("--resume") && number(options.resumeMs) &&
               options.resumeMs >= 0) {
    } else if (argument == QStringLiteral("--live")) {
      options.live = true;
    } else {
      std::fprintf(stderr, "usage: vorn-player-harness --video ID [--episode N] [--resume MS] [--live]\n");
      return std::nullopt;
    }
  }
  if (!haveVideo) {
    std::fprintf(stderr, "usage: vorn-player-harness --video ID [--episode N] [--resume MS] [--live]\n");
    return std::nullopt;
  }
  return options;
}

PlayerHarnessPage::PlayerHarnessPage(AppContext& context, HarnessOptions options, QWidget* parent)
    : QWidget(parent), context_(context), options_(options) {
  setObjectName(QStringLiteral("playerHarness"));
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("harnessStatus"));
  layout->addWidget(status_);
  auto* buttons = new QHBoxLayout;
  previous_ = new QPushButton(QStringLiteral("上一集"), this);
  previous_->setObjectName(QStringLiteral("harnessPreviousEpisode"));
  next_ = new QPushButton(QStringLiteral("下一集"), this);
  next_->setObjectName(QStringLiteral("harnessNextEpisode"));
  buttons->addWidget(previous_);
  buttons->addWidget(next_);
  buttons->addStretch();
  layout->addLayout(buttons);
  previous_->setEnabled(false);
  next_->setEnabled(false);
  connect(previous_, &QPushButton::clicked, this, [this] { play(episodeIndex_ - 1, 0); });
  connect(next_, &QPushButton::clicked, this, [this] { play(episodeIndex_ + 1, 0); });
}

QCoro::Task<void> PlayerHarnessPage::start() {
  QPointer<PlayerHarnessPage> self(this);
  AppContext& context = context_;
  const qint64 videoId = options_.videoId;
  try {
    co_await context.diagnosticLog().init();
    co_await context.auth().init();
    co_await context.api().init();
    QCoro::Task<vorn::Json> fetching = context.api().fetchVideoDetail(videoId);
    const vorn::Json detail = co_await std::move(fetching);
    if (!self) co_return;
    const auto sources = detail.find("play_sources");
    if (sources == detail.end() || !sources->is_array() || sources->empty()) {
      showStatus(QStringLiteral("no play source"));
      co_return;
    }
    detail_ = detail;
    source_ = sources->front();
    setWindowTitle(textOf(detail, "vod_name"));
    play(options_.episode - 1, options_.resumeMs);
  } catch (const std::exception& error) {
    if (self) showStatus(QString::fromUtf8(error.what()));
  }
}

void PlayerHarnessPage::play(int episodeIndex, qint64 resumeMs) {
  const vorn::Json& episodes = source_.value("episodes", vorn::Json::array());
  if (episodeIndex < 0 || episodeIndex >= static_cast<int>(episodes.size())) {
    showStatus(QStringLiteral("no episode %1").arg(episodeIndex + 1));
    return;
  }
  episodeIndex_ = episodeIndex;
  const bool hasPrevious = episodeIndex > 0;
  const bool hasNext = episodeIndex + 1 < static_cast<int>(episodes.size());
  previous_->setEnabled(hasPrevious);
  next_->setEnabled(hasNext);

  VideoPlayerParameters parameters;
  parameters.url = textOf(episodes[episodeIndex], "url");
  parameters.sourceCode = textOf(source_, "source_code");
  parameters.autoPlay = true;
  parameters.headers = headersOf(source_);
  parameters.resumePositionMs = resumeMs;
  parameters.hasPreviousEpisode = hasPrevious;
  parameters.hasNextEpisode = hasNext;
  parameters.onPreviousEpisode = [this] { play(episodeIndex_ - 1, 0); };
  parameters.onNextEpisode = [this] { play(episodeIndex_ + 1, 0); };
  parameters.onCompleted = [this, hasNext] {
    if (hasNext) play(episodeIndex_ + 1, 0);
  };
  parameters.isLive = options_.live;
  setDanmakuSource(parameters, episodeIndex);
  parameters.title = textOf(episodes[episodeIndex], "name");
  parameters.videoId = QString::number(options_.videoId);
  parameters.onMediaReady = [this] {
    showStatus(QStringLiteral("playing %1").arg(textOf(source_["episodes"][episodeIndex_], "name")));
  };
  parameters.onPlaybackError = [this](const QString& message) { showStatus(message); };
  showStatus(QStringLiteral("loading %1").arg(episodeIndex + 1));
  if (player_) {
    player_->setParameters(std::move(parameters));
    return;
  }
  player_ = new VideoPlayerWidget(std::move(parameters), context_.videoPlayerEnvironment(), this);
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, player_, 1);
}

// As the detail page does: the episode address of the preferred source, the video's danmaku
// server and whether the service's API fetches the document.
void PlayerHarnessPage::setDanmakuSource(VideoPlayerParameters& parameters, int episodeIndex) const {
  const auto flag = detail_.find("use_danmaku_cloud_parse");
  const bool cloudParse = flag != detail_.end() && flag->is_boolean() && flag->get<bool>();
  const vorn::Json episode = source_.value("episodes", vorn::Json::array()).at(episodeIndex);
  QString name = textOf(episode, "name");
  if (name.isEmpty()) name = textOf(episode, "title");
  parameters.danmakuVideoUrl = DanmakuService::selectVideoUrl(
      episodeIndex, name, detail_.value("play_sources", vorn::Json::array()),
      DanmakuService::parseSourcePriority(detail_.value("danmaku_source_priority", vorn::Json())),
      cloudParse);
  const auto base = detail_.find("danmaku_api_base");
  if (base != detail_.end() && !base->is_null()) {
    parameters.danmakuApiBase =
        base->is_string() ? QString::fromStdString(base->get<std::string>())
                          : QString::fromStdString(base->dump());
  }
  parameters.useDanmakuCloudParse = cloudParse;
}

void PlayerHarnessPage::showStatus(const QString& text) {
  status_->setText(text);
  std::fprintf(stderr, "player-harness: %s\n", text.toUtf8().constData());
}

}  // namespace vorn::harness
