// The boss-key tile's flow against the host's real channel handler and a
// registrar that records (and refuses chosen keys).
#include "app/features/settings/boss_key_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>

#include "app/services/preferences/boss_key_service.h"
#include "app/services/session/session_test_support.h"
#include "app/theme/theme_controller.h"
#include "app/features/settings/boss_key_dialog.h"
#include "app/ui/window_message.h"
#include "host/common/boss_key_host.h"
#include "host/core/fake_hot_key_registrar.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

class BossKeySettingsTest : public ::testing::Test {
 protected:
  BossKeySettingsTest() {
    auto* host = new host::BossKeyHost(engine.get(), [this](std::function<void()>) {
      return std::make_unique<host::ForwardingHotKeyRegistrar>(registrar);
    });
    channel = new platform::MethodChannel(QStringLiteral("vorn/boss_key"), engine.get());
    host->serve(channel);
    bossKey = std::make_unique<BossKeyService>(*windows.main.preferences, channel);
    registrar.takeCalls();
  }

  // Runs the tile's flow up to the open dialog.
  BossKeyDialog* openDialog() {
    flow.emplace(showBossKeySettings(&page, theme, *bossKey));
    BossKeyDialog* dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = page.findChild<BossKeyDialog*>()); }, testing::kWaitLimitMs));
    return dialog;
  }

  // Records Ctrl+Alt+K and saves it; gives the message the page then shows.
  QString saveCtrlAltK(BossKeyDialog& dialog) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    QApplication::sendEvent(dialog.findChild<QWidget*>(QStringLiteral("bossKeyCaptureArea")), &press);
    dialog.findChild<QPushButton*>(QStringLiteral("bossKeySave"))->click();
    expectValue(std::move(*flow));
    return currentWindowMessage(&page);
  }

  Json stored() {
    const Json text = windows.storeFile()["desktop_boss_key"];
    return text.is_string() ? Json::parse(text.get<std::string>()) : text;
  }

  TwoWindows windows;
  host::FakeHotKeyRegistrar registrar;
  QWidget window;
  std::unique_ptr<platform::Engine> engine =
      std::make_unique<platform::Engine>(1, QString(), &window);
  platform::MethodChannel* channel = nullptr;
  std::unique_ptr<BossKeyService> bossKey;
  ThemeController theme;
  QWidget page;
  std::optional<QCoro::Task<void>> flow;
};

TEST_F(BossKeySettingsTest, AnAcceptedKeyIsRegisteredThenStored) {
  BossKeyDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->shortcut(), BossKeyShortcut{});
  EXPECT_EQ(saveCtrlAltK(*dialog), "老板键已保存");
  EXPECT_EQ(registrar.takeCalls(),
            (std::vector<std::string>{"unregister", "register 0x4003 0x4b"}));
  EXPECT_EQ(stored(), Json::parse(R"({"modifiers":3,"virtualKey":75,"label":"Alt+Ctrl+K"})"));
}

TEST_F(BossKeySettingsTest, ARefusedKeyKeepsTheOldOneActiveAndStored) {
  expectValue(bossKey->save(Json::parse(R"({"modifiers":6,"virtualKey":66,"label":"Ctrl+Shift+B"})")));
  const Json before = stored();
  registrar.taken = {{3, 0x4B}};

  BossKeyDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->shortcut(), (BossKeyShortcut{6, 66, "Ctrl+Shift+B"}));
  EXPECT_EQ(saveCtrlAltK(*dialog), "快捷键注册失败（CFG-001）");
  EXPECT_EQ(registrar.takeCalls(), (std::vector<std::string>{"unregister", "register 0x4003 0x4b",
                                                              "register 0x4001 0x51"}));
  EXPECT_EQ(stored(), before);
}

TEST_F(BossKeySettingsTest, CancellingAsksNothingAndStoresNothing) {
  BossKeyDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QPushButton*>(QStringLiteral("bossKeyCancel"))->click();
  expectValue(std::move(*flow));
  EXPECT_TRUE(registrar.takeCalls().empty());
  EXPECT_TRUE(stored().is_null());
  EXPECT_EQ(currentWindowMessage(&page), QString());
}

}  // namespace
}  // namespace vorn::testing
