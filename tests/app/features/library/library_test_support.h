// The history and favourites pages over the real services of a main window
// (and a player window that relays its history changes): sessions over real
// preference files, the API client on the sealed transport to the demo
// catalogue of a loopback fake service, playback memory and CloudSyncService.
#pragma once

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QWidget>

#include "app/features/library/library_services.h"
#include "app/services/cache/large_png.h"
#include "app/services/cache/network_image_cache.h"
#include "app/services/sync/sync_test_support.h"
#include "app/theme/theme_controller.h"
#include "support/wait_limit.h"

namespace vorn::testing {

class LibraryPageTest : public CloudSyncTest {
 protected:
  void SetUp() override {
    CloudSyncTest::SetUp();
    freshDemo();
  }

  // A new demo catalogue behind the transport and the plain routes, and a
  // small poster for every video of the demo. `copies` above 1 grows it to a
  // real service's scale (ServiceCatalogue::demo).
  void freshDemo(int copies = 1) {
    useCatalogue(ServiceCatalogue::demo(service.baseUrl(), copies));
    router->installPlainRoutes(service);
    QImage image(7, 10, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    for (int id = 1000; id < 1050; ++id) {
      service.setReply("GET", QStringLiteral("/posters/%1.png").arg(id),
                       FakeReply{200, {{"Content-Type", "image/png"}}, png});
    }
  }

  // The posters of these videos become pictures far larger than any box.
  void serveLargePosters(const QStringList& ids) {
    for (const QString& id : ids) {
      service.setReply("GET", QStringLiteral("/posters/%1.png").arg(id),
                       FakeReply{200, {{"Content-Type", "image/png"}}, largePngBody()});
    }
  }

  // The device pixels of a box of `box` in `widget`.
  static QSize devicePixelsOf(const QWidget& widget, const QSizeF& box) {
    return (box * widget.devicePixelRatioF()).toSize();
  }

  void TearDown() override {
    for (const auto& [method, path] : held) router->release(method, path);
    CloudSyncTest::TearDown();
  }

  // The page's clock: the service's, which dates the demo's history.
  LibraryServices services() {
    return {*w->windows.main.auth, mainMemory(), mainSync(), theme, images,
            [this] { return catalogue->clock().now().toLocalTime(); }};
  }

  // Both windows signed in as the demo account.
  AuthSession signInAsDemo() {
    Account* demo = catalogue->accounts().accountByName(QStringLiteral("demo"));
    EXPECT_NE(demo, nullptr);
    userIds[QStringLiteral("demo")] = demo->id;
    const TokenPair tokens = catalogue->accounts().issueTokens(demo->id);
    expectValue(w->windows.main.auth->saveTokens(tokens.accessToken, tokens.refreshToken));
    expectValue(w->windows.player.auth->reloadFromStorage(true));
    return owner();
  }

  std::shared_ptr<ReplyGate> hold(const QByteArray& method, const QString& path) {
    held.emplace_back(method, path);
    return router->hold(method, path);
  }
  // Answers the route with a refusal: HTTP 200 and a code that is not 0.
  void refuse(const QByteArray& method, const QString& path) {
    router->setOverride(method, path, api_reply::failure(200, 500, QStringLiteral("暂时无法处理")));
  }

  static bool waitFor(const std::function<bool()>& condition, int ms = kWaitLimitMs) {
    return QTest::qWaitFor(condition, ms);
  }

  template <class T = QWidget>
  static T* child(const QObject* parent, const QString& name) {
    return parent->findChild<T*>(name);
  }

  static void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }

  // The open confirmation dialog's button ("Cancel" or "Confirm").
  static QAbstractButton* dialogButton(const QWidget* host, const QString& dialog,
                                       const char* which) {
    return host->findChild<QAbstractButton*>(dialog + QLatin1String(which));
  }

  ThemeController theme;
  NetworkImageCache images;
  std::vector<std::pair<QByteArray, QString>> held;
};

}  // namespace vorn::testing
