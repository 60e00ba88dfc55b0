// The browsing pages against the demo catalogue on the sealed transport: one
// main window's API side, its theme, poster cache and navigation, and helpers
// to script, hold and inspect the catalogue's replies.
#pragma once

#include <QAbstractButton>
#include <QTest>
#include <QWidget>
#include <memory>

#include "app/controllers/navigation_controller.h"
#include "app/features/browse/browse_services.h"
#include "app/services/api/api_test_support.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/theme_controller.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"
#include "support/wait_limit.h"

namespace vorn::testing {

class BrowsePageTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    setRequestSettings(0, 1);
    init(*main);
    catalogue = ServiceCatalogue::demo(service.baseUrl(), catalogueCopies());
    router = std::make_unique<CatalogueRouter>(*catalogue);
    sealed.setRouter([this](const RecordedRequest& request) { return router->handle(request); });
    router->installPlainRoutes(service);
  }

  // Copies of each sample in the catalogue: above 1, the page sees lists as
  // long as a real service's (see catalogue_copies::multiply).
  virtual int catalogueCopies() const { return 1; }
  // Enough for every category to run past its third page of 45, a schedule
  // day and a live group to scroll, while the catalogue (its episodes above
  // all) still builds in a blink under the sanitizers.
  static constexpr int kScaledCopies = 12;

  void TearDown() override {
    // Whatever the test held goes out, so no connection waits at the end.
    for (const auto& [method, path] : held) router->release(method, path);
    ApiTest::TearDown();
  }

  BrowseServices services() { return {*main->api, theme, images, &navigation}; }

  std::shared_ptr<ReplyGate> hold(const QString& path) {
    held.emplace_back("GET", path);
    return router->hold("GET", path);
  }

  QList<RecordedRequest> requestsTo(const QString& path) const { return sealed.innerRequestsTo(path); }

  // Answers every request of the path with {"code": 0, "data": data}.
  void answer(const QString& path, const Json& data) {
    router->setOverride("GET", path, FakeReply::json(ok(data)));
  }

  static bool waitFor(const std::function<bool()>& condition, int ms = kWaitLimitMs) {
    return QTest::qWaitFor(condition, ms);
  }

  template <class T = QWidget>
  static T* child(const QWidget* parent, const QString& name) {
    return parent->findChild<T*>(name);
  }

  static void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }

  // A list of n video maps with ids first, first + 1, ...
  static Json videos(int n, int first = 1, const char* idKey = "vod_id") {
    Json list = Json::array();
    for (int index = 0; index < n; ++index) {
      Json video = Json::object();
      video[idKey] = first + index;
      video["vod_name"] = "影片" + std::to_string(first + index);
      list.push_back(std::move(video));
    }
    return list;
  }

  ThemeController theme;
  NetworkImageCache images;
  NavigationController navigation;
  std::unique_ptr<ServiceCatalogue> catalogue;
  std::unique_ptr<CatalogueRouter> router;
  std::vector<std::pair<QByteArray, QString>> held;
};

}  // namespace vorn::testing
