// Reads the service's update offer, downloads its package into the temporary folder and hands
// it to this system's installer launcher: a check of the update path from a terminal.
// Exit code 0 when the installer started, 1 on any failure, 2 when there is no offer.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "app/config/api_config.h"
#include "app/config/build_settings.h"
#include "app/services/update/installer_launcher.h"
#include "app/services/update/pc_app_meta_service.h"
#include "app/services/update/pc_update_service.h"
#include "app/services/update/update_package.h"
#include "app/utils/api_decryptor.h"
#include "platform/core/errors.h"
#include "platform/http/http_client.h"

namespace {

using namespace vorn;

void print(std::FILE* stream, const QString& line) {
  std::fprintf(stream, "%s\n", line.toUtf8().constData());
  std::fflush(stream);
}

QCoro::Task<int> probe(ApiConfig& config, PCUpdateService& updates, platform::HttpClient& client) {
  try {
    co_await config.initialize();
  } catch (const std::exception& error) {
    print(stderr, QString::fromUtf8(error.what()));
    co_return 1;
  }
  client.options().baseUrl = config.baseUrl();
  const auto offer = co_await updates.fetchAvailable();
  if (!offer) {
    print(stdout, QStringLiteral("no update offered"));
    co_return 2;
  }
  print(stdout, QStringLiteral("offer: version %1, code %2, size %3 bytes")
                    .arg(offer->version)
                    .arg(offer->versionCode)
                    .arg(offer->fileSizeBytes));
  QString path;
  try {
    auto downloading = updates.download(*offer, platform::CancelToken(), {});
    path = co_await std::move(downloading);
  } catch (...) {
    print(stderr, QStringLiteral("download failed: ") + platform::errorText(std::current_exception()));
    co_return 1;
  }
  print(stdout, QStringLiteral("package: %1 %2").arg(update_package::extensionOfName(path), path));
  try {
    co_await updates.launchInstaller(path);
  } catch (...) {
    print(stderr, platform::errorText(std::current_exception()));
    co_return 1;
  }
  print(stdout, QStringLiteral("installer started"));
  co_return 0;
}

QCoro::Task<void> runAndQuit(ApiConfig& config, PCUpdateService& updates,
                             platform::HttpClient& client) {
  QCoreApplication::exit(co_await probe(config, updates, client));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  std::optional<BuildSettings> settings;
  try {
    settings = BuildSettings::fromEnvironment();
  } catch (const std::exception& error) {
    print(stderr, QString::fromUtf8(error.what()));
    return 1;
  }
  ApiConfig config(ApiConfig::Sources::fromBuildSettings(*settings));
  platform::HttpClient client;
  client.options().validateStatus = [](int status) { return status < 500; };
  const ApiDecryptor decryptor(config, settings->metaKeySeed(), settings->metaKeySalt());
  const PCAppMetaService meta(client, config, decryptor);
  PCUpdateService::Dependencies dependencies;
  dependencies.client = &client;
  dependencies.config = &config;
  dependencies.meta = &meta;
  dependencies.launcher = makeSystemInstallerLauncher();
  dependencies.folders = platform::StandardFolders::system();
  dependencies.installedVersionCode = BuildSettings::versionCode().toLongLong();
  PCUpdateService updates(dependencies);
  QTimer::singleShot(0, &application, [&] { runAndQuit(config, updates, client); });
  return application.exec();
}
