// A local service with sample content that speaks the client's protocol, so
// the program runs on one machine. Listens on loopback only.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>
#include <cstdio>
#include <exception>
#include <memory>

#include "demo_announcement.h"
#include "demo_content.h"
#include "demo_feedback.h"
#include "demo_messages.h"
#include "demo_fallback.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"
#include "support/fake_service.h"
#include "support/key_exchange_peer.h"
#include "support/notification_socket_peer.h"
#include "support/sealed_transport_peer.h"
#include "support/service_settings.h"
#include "support/update_routes.h"

namespace {

using vorn::testing::FakeService;
using vorn::testing::RecordedRequest;
using vorn::testing::ServiceSettings;

int fail(const QString& message) {
  std::fprintf(stderr, "vorn-demo-service: %s\n", qPrintable(message));
  return 2;
}

// Each new sign-in code's address, so a person can confirm it with a browser
// or curl (POST qr_token, name, password, action=confirm).
void printQrConfirmAddress(const RecordedRequest& request, const vorn::testing::FakeReply& reply) {
  if (request.path != QStringLiteral("/api/auth/tv/qrcode/create") || reply.status != 200) return;
  const vorn::Json body = vorn::Json::parse(reply.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("data") || !body["data"].is_object()) return;
  const vorn::Json& data = body["data"];
  if (!data.contains("qr_content") || !data["qr_content"].is_string()) return;
  std::printf("QR sign-in code: %s\n", data["qr_content"].get<std::string>().c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Posters are drawn with fonts, which need a GUI application but no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Local demo service for the desktop client (127.0.0.1 only).");
  parser.addHelpOption();
  QCommandLineOption portOption("port", "Port to listen on (127.0.0.1); default from the settings.",
                                "port");
  QCommandLineOption dataDirOption("data-dir", "Folder for generated sample media.", "dir");
  QCommandLineOption settingsOption("settings", "Settings file with the service's keys.", "file",
                                    ServiceSettings::developmentSettingsFile());
  parser.addOption(portOption);
  parser.addOption(dataDirOption);
  parser.addOption(settingsOption);
  QCommandLineOption refuseConfigOption(
      "refuse-config-seconds",
      "Refuse the configuration document (503) for this many seconds after start.", "seconds",
      "0");
  parser.addOption(refuseConfigOption);
  QCommandLineOption offerUpdateOption(
      "offer-update", "Offer version 0.0.9 (code 9) with a demo package at /updates/setup.exe.");
  parser.addOption(offerUpdateOption);
  QCommandLineOption announcementOption(
      "announcement",
      "Announce a maintenance that is under way, ending in an hour, with a countdown.");
  parser.addOption(announcementOption);
  QCommandLineOption searchCaptchaOption(
      "search-captcha-after",
      "Searches without a solved captcha's token before the search asks for the captcha "
      "(0: never).",
      "searches", "4");
  parser.addOption(searchCaptchaOption);
  QCommandLineOption logRequestsOption(
      "log-requests", "Print \"request: METHOD PATH\" for every request (end-to-end checks).");
  parser.addOption(logRequestsOption);
  QCommandLineOption copiesOption(
      "catalogue-copies",
      "Grow the sample catalogue to this many copies of each video, schedule entry, live "
      "channel, history entry, favourite and message (1 to 100), as large as a real service's.",
      "copies", "1");
  parser.addOption(copiesOption);
  parser.process(application);
  bool copiesOk = false;
  const int copies = parser.value(copiesOption).toInt(&copiesOk);
  if (!copiesOk) return fail("bad catalogue copies");

  ServiceSettings settings;
  try {
    settings = ServiceSettings::load(parser.value(settingsOption));
  } catch (const std::exception& error) {
    return fail(QString::fromUtf8(error.what()));
  }
  quint16 port = settings.port;
  if (parser.isSet(portOption)) {
    bool ok = false;
    port = parser.value(portOption).toUShort(&ok);
    if (!ok) return fail("bad port");
  }

  FakeService service(settings);
  if (parser.isSet(logRequestsOption)) {
    QObject::connect(&service, &FakeService::requestReceived,
                     [](const vorn::testing::RecordedRequest& request) {
                       std::printf("request: %s %s\n", request.method.constData(),
                                   qPrintable(request.path));
                       std::fflush(stdout);
                     });
  }
  if (!service.listen(port)) {
    std::fprintf(stderr, "vorn-demo-service: cannot listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  service.setConfigEncoding(vorn::testing::config_document::Encoding::salted);
  // Also serve the document where the client's build looks for it, when that
  // path differs from the default one.
  const QString configPath = QUrl(settings.configUrl).path();
  if (!configPath.isEmpty()) service.serveConfigDocumentAt(configPath);
  service.configDocument();  // base URLs point at this service
  // The session key exchange with the development keys; like the real
  // service, it wants an answered challenge.
  vorn::testing::KeyExchangePeer keyExchange(service);
  keyExchange.setRequireChallenge(true);
  // Sealed requests ("/api/sync/push") with the sessions issued above,
  // answered by the catalogue once opened.
  vorn::testing::SealedTransportPeer sealedTransport(service, keyExchange);

  std::unique_ptr<DemoContent> content;
  try {
    content = std::make_unique<DemoContent>(
        service, parser.isSet(dataDirOption) ? parser.value(dataDirOption)
                                             : QDir::temp().filePath(QStringLiteral("vorn-demo")),
        QString(), copies);
  } catch (const std::exception& error) {
    return fail(QString::fromUtf8(error.what()));
  }

  // The fallback page, and the configuration refused for a while when asked.
  DemoFallback fallback(service, settings.fallbackUrl, settings.configUrl,
                        parser.value(refuseConfigOption).toInt());
  // Update packages, redirect chains, slow bodies and splash images (see UpdateRoutes).
  vorn::testing::UpdateRoutes updateRoutes(service, {});
  if (parser.isSet(offerUpdateOption)) {
    vorn::Json& update = content->router().catalogue().appMeta()["update"];
    update = vorn::Json::object();
    update["version"] = "0.0.9";
    update["version_code"] = 9;
    update["description"] = "演示更新包";
    update["download_url"] = service.url("/updates/setup.exe").toStdString();
    update["file_size_bytes"] = updateRoutes.exe().size();
    update["is_force_update"] = false;
  }

  content->catalogue().setSearchCaptchaAfter(parser.value(searchCaptchaOption).toInt());
  // The demo account's fuller mailbox and the page "/demo/messages".
  installDemoMessages(service, content->catalogue());

  if (parser.isSet(announcementOption)) {
    installDemoAnnouncement(content->router().catalogue().appMeta());
  }

  sealedTransport.setRouter([router = &content->router()](const RecordedRequest& request) {
    vorn::testing::FakeReply reply = router->handle(request);
    printQrConfirmAddress(request, reply);
    printFeedbackDeviceRecord(request, reply);
    return reply;
  });
  // The notification socket, "/ws/notifications" on the same host and port:
  // what the catalogue announces reaches the signed-in user's sockets.
  vorn::testing::NotificationSocketPeer notifications(service, content->catalogue());

  std::printf("vorn-demo-service listening on %s\n", qPrintable(service.baseUrl()));
  std::fflush(stdout);
  return application.exec();
}
