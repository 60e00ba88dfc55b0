// The settings tile "老板键" over a real main window: its boss-key dialog, the
// host's side of the channel with a registrar that records (and refuses
// chosen keys), and the page's own messages.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "app/app_context.h"
#include "app/features/account/profile_screen.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/theme/theme_controller.h"
#include "app/features/settings/boss_key_dialog.h"
#include "host/common/boss_key_host.h"
#include "host/core/fake_hot_key_registrar.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

QCoro::Task<void> openNoBossKeyLogin() { co_return; }

class ProfileBossKeyTest : public ShellWindowsFixture {
 protected:
  void SetUp() override {
    ShellWindowsFixture::SetUp();
    const int window = openMainWindow();
    context = contextOf(window);
    ASSERT_NE(context, nullptr);
    platform::Engine* engine = registry().engine(window);
    auto* host = new host::BossKeyHost(engine, [this](std::function<void()>) {
      return std::make_unique<host::ForwardingHotKeyRegistrar>(registrar);
    });
    host->serve(engine->methodChannel(QStringLiteral("vorn/boss_key")));
    registrar.takeCalls();
    page_host = std::make_unique<QWidget>();
    page_host->resize(1000, 800);
    page_host->show();
    ProfileScreenInputs inputs;
    inputs.appName = QStringLiteral("澜屿视频");
    inputs.settingsMode = true;
    inputs.onOpenLogin = [] { return openNoBossKeyLogin(); };
    page = new ProfileScreen(std::move(inputs),
                             profileServicesOf(*context, theme,
                                               [this](const QString& text) { messages << text; }),
                             page_host.get());
    page->resize(page_host->size());
    page->show();
  }
  void TearDown() override {
    page_host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShellWindowsFixture::TearDown();
  }

  BossKeyDialog* openDialogFromTile() {
    auto* tile = page->findChild<QAbstractButton*>(QStringLiteral("settingsItemBossKey"));
    EXPECT_NE(tile, nullptr);
    if (!tile) return nullptr;
    tile->click();
    BossKeyDialog* dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = page->findChild<BossKeyDialog*>()); }, testing::kWaitLimitMs));
    return dialog;
  }
  static void press(BossKeyDialog& dialog, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(dialog.findChild<QWidget*>(QStringLiteral("bossKeyCaptureArea")),
                            &event);
  }
  bool waitForMessage(const QString& text) {
    return QTest::qWaitFor([&] { return !messages.isEmpty() && messages.last() == text; }, 5000);
  }
  Json storedShortcut() {
    auto store = waitForOutcome(SharedPreferences::getInstance(context->preferences()));
    if (!store.value) return Json("no store");
    const auto text = store.value->getString("desktop_boss_key");
    return text ? Json::parse(text->toStdString()) : Json();
  }

  host::FakeHotKeyRegistrar registrar;
  AppContext* context = nullptr;
  ThemeController theme;
  std::unique_ptr<QWidget> page_host;
  ProfileScreen* page = nullptr;
  QStringList messages;
};

TEST_F(ProfileBossKeyTest, TheTileRegistersThenStoresAndARefusalKeepsTheOldShortcut) {
  BossKeyDialog* dialog = openDialogFromTile();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->shortcut(), BossKeyShortcut{});
  press(*dialog, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  dialog->findChild<QPushButton*>(QStringLiteral("bossKeySave"))->click();
  ASSERT_TRUE(waitForMessage(QStringLiteral("老板键已保存")));
  EXPECT_EQ(registrar.takeCalls(), (std::vector<std::string>{"unregister", "register 0x4006 0x4b"}));
  EXPECT_EQ(storedShortcut(), Json::parse(R"({"modifiers":6,"virtualKey":75,"label":"Ctrl+Shift+K"})"));

  registrar.taken = {{1, 0x73}};
  ASSERT_TRUE(QTest::qWaitFor([&] { return !page->findChild<BossKeyDialog*>(); }, testing::kWaitLimitMs));
  dialog = openDialogFromTile();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->shortcut(), (BossKeyShortcut{6, 0x4B, QStringLiteral("Ctrl+Shift+K")}));
  press(*dialog, Qt::Key_F4, Qt::AltModifier);
  dialog->findChild<QPushButton*>(QStringLiteral("bossKeySave"))->click();
  ASSERT_TRUE(waitForMessage(QStringLiteral("快捷键注册失败（CFG-001）")));
  EXPECT_EQ(registrar.takeCalls(), (std::vector<std::string>{"unregister", "register 0x4001 0x73",
                                                              "register 0x4006 0x4b"}));
  EXPECT_EQ(storedShortcut()["label"], "Ctrl+Shift+K");
}

TEST_F(ProfileBossKeyTest, APageClosedUnderTheDialogRegistersAndShowsNothing) {
  BossKeyDialog* dialog = openDialogFromTile();
  ASSERT_NE(dialog, nullptr);
  press(*dialog, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  delete page;
  page = nullptr;
  QTest::qWait(100);
  EXPECT_TRUE(registrar.takeCalls().empty());
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(storedShortcut().is_null());
}

}  // namespace
}  // namespace vorn::testing
