// The profile page against the fake service: the demo catalogue behind the
// sealed transport, the main window's session and shared client, a shown host
// widget, a stepped clock for the VIP readings, the page's snack messages and
// a device record read from a fixture machine.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

#include "app/features/account/profile_screen.h"
#include "app/services/cache/network_image_cache.h"
#include "app/services/feedback/feedback_device_record.h"
#include "app/services/session/account_test_support.h"
#include "app/theme/theme_controller.h"
#include "app/ui/modal_overlay.h"
#include "support/catalogue/profile_scripts.h"

namespace vorn::testing {

// The wall clock of the VIP readings, moved by the test.
struct SteppedSystemClock {
  std::shared_ptr<std::chrono::system_clock::time_point> now =
      std::make_shared<std::chrono::system_clock::time_point>(std::chrono::system_clock::now());

  std::function<std::chrono::system_clock::time_point()> function() const {
    return [now = now] { return *now; };
  }
};

inline QCoro::Task<void> countProfileLogin(std::shared_ptr<int> opens) {
  ++*opens;
  co_return;
}

// A machine's files under a folder, as the Linux details read them.
inline void writeMachineFile(const QString& root, const QString& path, const QByteArray& content) {
  const QString full = QDir(root).filePath(path);
  QDir().mkpath(QFileInfo(full).path());
  QFile file(full);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

inline void writeFixtureMachine(const QString& root) {
  writeMachineFile(root, "etc/os-release",
                   "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  writeMachineFile(root, "proc/sys/kernel/hostname", "studio\n");
  writeMachineFile(root, "proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
  writeMachineFile(root, "proc/cpuinfo",
                   "processor\t: 0\nmodel name\t: Test CPU\n\nprocessor\t: 1\nmodel name\t: Test "
                   "CPU\n\nprocessor\t: 2\n\nprocessor\t: 3\n");
  writeMachineFile(root, "proc/meminfo", "MemTotal:       16318412 kB\nMemFree:  1000 kB\n");
  writeMachineFile(root, "sys/class/dmi/id/product_name", "ThinkStation P3\n");
}

class ProfileScreenTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    ASSERT_TRUE(machine.isValid());
    writeFixtureMachine(machine.path());
    host = std::make_unique<QWidget>();
    host->resize(1000, 800);
    host->show();
  }

  void TearDown() override {
    for (const auto& [method, path] : held) router->release(method, path);
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CatalogueTest::TearDown();
  }

  // This program's record on the fixture machine.
  FeedbackDeviceSources deviceSources() const {
    FeedbackDeviceSources sources = FeedbackDeviceSources::current(QStringLiteral("澜屿视频"));
    sources.details = std::make_shared<platform::LinuxSystemDetails>(
        machine.path(), [](const QString& host) { return host + QStringLiteral(".lan"); });
    return sources;
  }

  ProfileScreenServices services() {
    ProfileScreenServices services;
    services.auth = &mainAuth();
    services.client = &main->client;
    services.theme = &theme;
    services.images = &images;
    services.showMessage = [messages = messages](const QString& text) { messages->append(text); };
    services.clock = clock.function();
    services.deviceRecord = [sources = deviceSources()] { return feedbackDeviceRecord(sources); };
    return services;
  }

  // The page in the host after its first reload.
  ProfileScreen* makePage(ProfileScreenInputs inputs = {}) {
    if (inputs.appName.isEmpty()) inputs.appName = QStringLiteral("澜屿视频");
    if (!inputs.onOpenLogin) {
      inputs.onOpenLogin = [opens = loginOpens] { return countProfileLogin(opens); };
    }
    auto* page = new ProfileScreen(std::move(inputs), services(), host.get());
    page->resize(host->size());
    page->show();
    EXPECT_TRUE(eventually([page] { return page->reloadCount() >= 1; }));
    return page;
  }

  void signIn(ProfileScreen* page, const char* name = "vip", const char* password = "vip123456") {
    expectValue(mainAuth().login(QString::fromUtf8(name), QString::fromUtf8(password)));
    ASSERT_TRUE(eventually([page] { return page->isSignedIn(); }));
  }

  // Stores the VIP flag and expiry and reloads the page.
  void setVip(ProfileScreen* page, const Json& flag, const QString& expiry) {
    storePreference(*windows.main.preferences, "auth_is_vip", flag);
    storePreference(*windows.main.preferences, "auth_vip_expire", expiry.toStdString());
    expectValue(page->loadUserInfo());
  }

  std::shared_ptr<ReplyGate> hold(const QByteArray& method, const QString& path) {
    held.emplace_back(method, path);
    return router->hold(method, path);
  }

  template <class T = QWidget>
  static T* child(const QWidget* parent, const QString& name) {
    return parent->findChild<T*>(name);
  }
  static QString tileSubtitle(const QWidget* page, const QString& tile) {
    auto* label = child<QLabel>(page, tile + QStringLiteral("Subtitle"));
    return label ? label->text() : QStringLiteral("<missing>");
  }
  static void click(const QWidget* parent, const QString& name) {
    auto* button = child<QAbstractButton>(parent, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
  }
  // The open dialog of that name, once it shows.
  static ModalOverlay* dialog(const QWidget* page, const QString& name) {
    ModalOverlay* found = nullptr;
    eventually([&] {
      // The page's dialogs open over its window.
      found = page->window()->findChild<ModalOverlay*>(name);
      return found != nullptr && !found->isDismissed();
    });
    return found && !found->isDismissed() ? found : nullptr;
  }
  static bool closed(const QWidget* page, const QString& name) {
    return eventually([&] {
      auto* found = page->window()->findChild<ModalOverlay*>(name);
      return found == nullptr || found->isDismissed();
    });
  }
  static void type(const QWidget* parent, const QString& name, const QString& text) {
    auto* field = child<QLineEdit>(parent, name);
    ASSERT_NE(field, nullptr) << name.toStdString();
    field->setText(text);
  }
  int requests(const QString& path) const {
    return static_cast<int>(sealed.innerRequestsTo(path).size());
  }
  QString lastMessage() const { return messages->isEmpty() ? QString() : messages->last(); }

  ThemeController theme;
  NetworkImageCache images;
  SteppedSystemClock clock;
  std::shared_ptr<QStringList> messages = std::make_shared<QStringList>();
  std::shared_ptr<int> loginOpens = std::make_shared<int>(0);
  std::unique_ptr<QWidget> host;
  QTemporaryDir machine;
  std::vector<std::pair<QByteArray, QString>> held;
};

}  // namespace vorn::testing
