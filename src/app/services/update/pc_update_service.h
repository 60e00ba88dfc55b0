#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include "app/models/pc_update_info.h"
#include "app/services/update/update_download_settings.h"
#include "platform/async/lifetime_guard.h"
#include "platform/folders/standard_folders.h"
#include "platform/http/cancel_token.h"

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

class ApiConfig;
class InstallerLauncher;
class PCAppMetaService;

// The update offer, its download into a fresh temporary folder and the start of the installer.
class PCUpdateService {
 public:
  using Progress = std::function<void(qint64 received, qint64 total)>;

  struct Dependencies {
    platform::HttpClient* client = nullptr;  // the window's shared client
    const ApiConfig* config = nullptr;
    const PCAppMetaService* meta = nullptr;  // for the decryption settings
    std::shared_ptr<const InstallerLauncher> launcher;  // shared with the worker that runs it
    platform::StandardFolders folders;
    UpdateDownloadSettings download;
    qint64 installedVersionCode = 0;
  };

  static inline const QString kFolderPrefix = QStringLiteral("vorn-update-");
  static inline const QString kPartialFileName = QStringLiteral("vorn-update.part");
  static inline const QString kPackageBaseName = QStringLiteral("vorn-update");

  // Everything in `dependencies` must outlive the service.
  explicit PCUpdateService(Dependencies dependencies);

  // The offer when the service's version code is above the installed one; never fails.
  QCoro::Task<std::optional<PCUpdateInfo>> fetchAvailable();

  // Downloads the offer's package and gives its path (native separators). Fails with the
  // download's own texts (StateError), the HTTP client's errors (a cancellation through
  // `cancel` is its cancel error), or the address check's. A failed or cancelled download
  // removes its folder.
  QCoro::Task<QString> download(PCUpdateInfo offer, platform::CancelToken cancel,
                                 Progress progress);

  // Hands the package to the launcher (off the event loop); fails with its error.
  QCoro::Task<void> launchInstaller(QString path);

 private:
  QCoro::Task<std::optional<vorn::Json>> fetchMetadata();

  Dependencies dependencies_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
