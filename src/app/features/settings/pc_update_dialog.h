#pragma once

#include <qcoro/qcorotask.h>

#include <QUrl>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "app/models/pc_update_info.h"
#include "platform/async/lifetime_guard.h"
#include "platform/http/cancel_token.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vorn {

class ThemeController;

// What the update dialog does with the offer.
struct UpdateDialogServices {
  using Progress = std::function<void(qint64 received, qint64 total)>;
  std::function<QCoro::Task<QString>(PCUpdateInfo, platform::CancelToken, Progress)> download;
  // "sync_playback" to the player window, and this window's own save.
  std::function<QCoro::Task<void>()> syncPlayerWindowPlayback;
  std::function<QCoro::Task<void>()> syncOwnPlayback;
  std::function<QCoro::Task<void>(QString path)> launchInstaller;
  std::function<bool(const QUrl&)> openInBrowser;
  std::function<void(int exitCode)> exitProcess;
  std::chrono::milliseconds playbackSaveLimit{8'000};
};

// "发现新版本": version, size, notes, progress, and the buttons "稍后更新",
// "打开下载页" and "立即更新" (or "重试下载"). Downloads, lets both windows save
// their playback, starts the installer and ends the process.
class PCUpdateDialog : public QWidget {
  Q_OBJECT

 public:
  PCUpdateDialog(PCUpdateInfo offer, UpdateDialogServices services, const ThemeController& theme,
                 QWidget* parent = nullptr);
  ~PCUpdateDialog() override;

  bool canDownload() const;
  bool isDownloading() const { return downloading_; }
  bool isClosable() const;
  // received / total within 0..1; none while the total is unknown.
  std::optional<double> progress() const;
  QString progressText() const;
  const std::optional<QString>& error() const { return error_; }

  QCoro::Task<void> downloadAndInstall();

  // A byte count in MiB with one decimal.
  static QString mebibytes(qint64 bytes);

 signals:
  void closeRequested();

 private:
  void refresh();

  PCUpdateInfo offer_;
  UpdateDialogServices services_;
  const ThemeController& theme_;
  std::optional<platform::CancelToken> cancel_;
  bool downloading_ = false;
  qint64 received_ = 0;
  qint64 total_ = 0;
  std::optional<QString> error_;
  QProgressBar* bar_ = nullptr;
  QLabel* progressLabel_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* later_ = nullptr;
  QPushButton* website_ = nullptr;
  QPushButton* update_ = nullptr;
  platform::LifetimeGuard lifetime_;
};

// Shows the dialog over `host` until it closes; a click beside it does nothing.
QCoro::Task<void> showUpdateDialog(QWidget* host, const ThemeController& theme, PCUpdateInfo offer,
                                   UpdateDialogServices services);

}  // namespace vorn
