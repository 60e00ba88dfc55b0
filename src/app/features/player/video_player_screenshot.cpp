// Screenshots of the current frame, written as PNG files into the chosen
// folder, else Downloads, else Documents.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/services/player/folder_picker.h"
#include "app/services/player/player_clock.h"
#include "app/features/player/video_player_widget.h"
#include "platform/async/fire_and_forget.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {

QCoro::Task<void> captureScreenshotInto(platform::MediaPlayer& engine,
                                        std::shared_ptr<QByteArray> target) {
  *target = co_await engine.screenshot();
}

}  // namespace

QString VideoPlayerWidget::_formatScreenshotPosition(qint64 positionMs) {
  const qint64 seconds = positionMs < 0 ? 0 : positionMs / 1000;
  const QChar zero(u'0');
  return QStringLiteral("%1-%2-%3")
      .arg(seconds / 3600, 2, 10, zero)
      .arg((seconds % 3600) / 60, 2, 10, zero)
      .arg(seconds % 60, 2, 10, zero);
}

QString VideoPlayerWidget::_screenshotBaseName(const std::optional<QString>& title,
                                               qint64 positionMs, const QDateTime& localTime) {
  QString part = title ? title->trimmed() : QString();
  if (part.isEmpty()) part = QStringLiteral("video");
  for (const QChar unsafe : QStringLiteral("\\/:*?\"<>|")) part.replace(unsafe, u'_');
  return QStringLiteral("vorn_") + part + u'_' + _formatScreenshotPosition(positionMs) + u'_' +
         localTime.toString(QStringLiteral("yyyyMMdd")) + u'_' +
         localTime.toString(QStringLiteral("HHmmss"));
}

QString VideoPlayerWidget::_writeScreenshotFile(const QString& folder, const QString& base,
                                                const QByteArray& bytes) {
  const QDir dir(folder);
  if (!dir.exists() && !QDir().mkpath(folder)) {
    throw platform::Error(QStringLiteral("无法创建目录: ") + QDir::toNativeSeparators(folder));
  }
  for (int n = 0;; ++n) {
    const QString name =
        n == 0 ? base + QStringLiteral(".png") : base + u'_' + QString::number(n) + QStringLiteral(".png");
    const QString path = dir.filePath(name);
    QFile file(path);
    // Created exclusively: a file made by anyone else meanwhile is never replaced.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        file.remove();
        throw platform::Error(error);
      }
      file.close();
      return QDir::toNativeSeparators(path);
    }
    if (!QFileInfo::exists(path)) throw platform::Error(file.errorString());
  }
}

void VideoPlayerWidget::_takeScreenshot() {
  platform::fireAndForget(_takeScreenshotNow(), QStringLiteral("播放器截图"),
                          [](std::exception_ptr) {});
}

QCoro::Task<void> VideoPlayerWidget::_takeScreenshotNow() {
  const StateRef state = state_;
  _showOperationMessage(QStringLiteral("正在截图"));
  const PlayerRef player = state->_player;
  if (state->_disposed || !player) co_return;
  const std::shared_ptr<PlayerClock> clock = environment_.clock;
  const std::optional<QString> title = parameters_.title;
  try {
    auto image = std::make_shared<QByteArray>();
    Pending taking = _runPlayerOperation(
        player, [image](platform::MediaPlayer& engine) { return captureScreenshotInto(engine, image); });
    co_await taking;
    if (state->_disposed) co_return;
    if (image->isEmpty()) throw platform::Error("截图数据为空");
    QCoro::Task<QString> choosing = _getScreenshotDirectory();
    const QString folder = co_await std::move(choosing);
    const QString base = _screenshotBaseName(title, state->_reports.positionMs(),
                                             QDateTime::fromMSecsSinceEpoch(clock->now().count()));
    const QByteArray bytes = *image;
    QCoro::Task<QString> writing =
        platform::runOnWorker([folder, base, bytes] { return _writeScreenshotFile(folder, base, bytes); });
    const QString path = co_await std::move(writing);
    if (state->_disposed) co_return;
    _showOperationMessage(QStringLiteral("截图已保存"));
    _showMessage(QStringLiteral("截图已保存：") + path);
  } catch (...) {
    const QString text = platform::errorText(std::current_exception());
    if (!state->_disposed) {
      _showOperationMessage(QStringLiteral("截图失败"));
      _showMessage(QStringLiteral("截图失败：") + text);
    }
  }
}

QCoro::Task<QString> VideoPlayerWidget::_getScreenshotDirectory() {
  const StateRef state = state_;
  const platform::StandardFolders folders = environment_.folders;
  const std::optional<QString> chosen = options_->screenshotDirectory();
  if (chosen && !chosen->isEmpty()) {
    if (QDir(*chosen).exists()) co_return QString(*chosen);
    options_->setScreenshotDirectory(std::nullopt);
    if (!state->_disposed) {
      QCoro::Task<void> saving = _savePreferences();
      co_await std::move(saving);
    }
  }
  if (!folders.downloads.isEmpty()) co_return folders.downloads;
  if (!folders.documents.isEmpty()) co_return folders.documents;
  throw platform::Error("没有可用的截图目录");
}

QCoro::Task<void> VideoPlayerWidget::_chooseScreenshotDirectory() {
  const StateRef state = state_;
  const std::shared_ptr<FolderPicker> picker = environment_.folderPicker;
  if (state->_disposed || !picker) co_return;
  try {
    QCoro::Task<std::optional<QString>> picking =
        picker->pickFolder(this, QStringLiteral("选择截图保存目录"), options_->screenshotDirectory());
    const std::optional<QString> path = co_await std::move(picking);
    if (!path || path->isEmpty() || state->_disposed) co_return;
    if (!QDir(*path).exists()) {
      _showMessage(QStringLiteral("选择的目录不存在"));
      co_return;
    }
    options_->setScreenshotDirectory(*path);
    _rebuild();
    QCoro::Task<void> saving = _savePreferences();
    co_await std::move(saving);
    if (state->_disposed) co_return;
    _showMessage(QStringLiteral("截图保存目录已设置：") + *path);
  } catch (...) {
    const QString text = platform::errorText(std::current_exception());
    if (!state->_disposed) _showMessage(QStringLiteral("选择截图保存目录失败：") + text);
  }
}

}  // namespace vorn
