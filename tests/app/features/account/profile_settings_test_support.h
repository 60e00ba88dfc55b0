// The settings face of the profile page over a real main window's context:
// a shown host, the page's messages and hides, an injected save-file answer
// and boss-key capture, and a host side of "vorn/boss_key" that accepts or
// refuses.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <memory>

#include "app/app_context.h"
#include "app/models/pc_update_info.h"
#include "app/features/account/profile_screen.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/theme/theme_controller.h"
#include "app/features/settings/font_settings_panel.h"
#include "app/ui/modal_overlay.h"
#include "platform/engine/method_call_error.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "support/task_outcome.h"

namespace vorn::testing {

inline QCoro::Task<void> countSettingsLogin(std::shared_ptr<int> opens) {
  ++*opens;
  co_return;
}

class ProfileSettingsTest : public ShellWindowsFixture {
 protected:
  void SetUp() override {
    ShellWindowsFixture::SetUp();
    hostHandler = [this](const platform::MethodCall& call) -> QCoro::Task<Json> {
      hostCalls.push_back({call.method, call.arguments});
      if (refuseHotkey) throw platform::MethodCallError("registration_failed", "hot key taken");
      co_return Json(true);
    };
    beforeMainWindow();
    window = openMainWindow();
    context = contextOf(window);
    ASSERT_NE(context, nullptr);
    host = std::make_unique<QWidget>();
    host->resize(1000, 800);
    host->show();
  }
  // What a test sets up before the main window starts.
  virtual void beforeMainWindow() {}
  void TearDown() override {
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShellWindowsFixture::TearDown();
  }

  ProfileScreen* makeSettings() {
    ProfileScreenInputs inputs;
    inputs.appName = QStringLiteral("澜屿视频");
    inputs.settingsMode = true;
    inputs.onOpenLogin = [opens = loginOpens] { return countSettingsLogin(opens); };
    ProfileScreenServices services =
        profileServicesOf(*context, theme, [messages = messages](const QString& text) {
          messages->append(text);
        });
    services.hideMessage = [hides = hides] { ++*hides; };
    services.chooseSaveFile = [this](SaveFileRequest) -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> answer = chosenPath;  // a co_return of the member would move it
      co_return answer;
    };
    if (adjustPage) adjustPage(services);
    auto* page = new ProfileScreen(std::move(inputs), std::move(services), host.get());
    page->resize(host->size());
    page->show();
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->reloadCount() >= 1; }, 5000));
    QTest::qWait(50);  // the close preference's load
    return page;
  }

  SharedPreferences store() { return valueOfTask(SharedPreferences::getInstance(context->preferences())); }
  template <class T>
  static T valueOfTask(QCoro::Task<T> task) {
    auto outcome = waitForOutcome(std::move(task));
    if (outcome.error) std::rethrow_exception(outcome.error);
    return std::move(*outcome.value);
  }

  static ModalOverlay* dialog(const QWidget* page, const char* name) {
    ModalOverlay* found = nullptr;
    QTest::qWaitFor([&] {
      // The page's dialogs open over its window.
      found = page->window()->findChild<ModalOverlay*>(QString::fromLatin1(name));
      return found && !found->isDismissed();
    }, 5000);
    return found;
  }
  static void click(const QWidget* parent, const char* name) {
    auto* button = parent->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }
  static QString subtitle(const QWidget* page, const char* tile) {
    auto* label = page->findChild<QLabel*>(QString::fromLatin1(tile) + QStringLiteral("Subtitle"));
    return label ? label->text() : QStringLiteral("<missing>");
  }
  bool waitForMessage(const QString& text) {
    return QTest::qWaitFor([&] { return !messages->isEmpty() && messages->last() == text; }, 5000);
  }

  int window = 0;
  AppContext* context = nullptr;
  // Changes to the next page's services, when set.
  std::function<void(ProfileScreenServices&)> adjustPage;
  ThemeController theme;
  std::unique_ptr<QWidget> host;
  std::shared_ptr<QStringList> messages = std::make_shared<QStringList>();
  std::shared_ptr<int> hides = std::make_shared<int>(0);
  std::shared_ptr<int> loginOpens = std::make_shared<int>(0);
  std::optional<QString> chosenPath;
  bool refuseHotkey = false;
  std::vector<std::pair<std::string, Json>> hostCalls;
};

}  // namespace vorn::testing
