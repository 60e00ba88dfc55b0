#include "app/features/shell/shell_windows_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "app/services/log/diagnostic_log_service.h"
#include "app/services/windows/channel_test_windows.h"
#include "app/services/windows/player_window_service.h"
#include "app/startup.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"
#include "support/task_outcome.h"

namespace vorn::testing {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  return QTest::qWaitFor(condition, timeoutMs);
}

QStringList diagnosticLogLines(const QString& supportFolder) {
  QStringList lines;
  const QDir folder(QDir(supportFolder).filePath(QStringLiteral("logs")));
  for (const auto& name : folder.entryList({"*.log.1", "*.log"}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  return lines;
}

QStringList linesWithMessage(const QStringList& lines, const QString& prefix) {
  QStringList matching;
  for (const QString& line : lines) {
    // "<date> <time> [LEVEL] <message>…"
    const qsizetype level = line.indexOf(QStringLiteral("] "));
    if (level >= 0 && line.mid(level + 2).startsWith(prefix)) matching << line;
  }
  return matching;
}

Json logLineFieldsOf(const QString& line) {
  const qsizetype start = line.indexOf(QStringLiteral(" | {"));
  if (start < 0) return Json();
  qsizetype end = line.indexOf(QStringLiteral(" | error="), start + 3);
  if (end < 0) end = line.size();
  return Json::parse(line.mid(start + 3, end - start - 3).toStdString(), nullptr, false);
}

void ShellWindowsFixture::SetUp() {
  ASSERT_TRUE(service.listen());
  qputenv("VORN_APP_SUPPORT_DIR", supportDir.path().toUtf8());
  qputenv("VORN_CONFIG_URL", service.configUrl().toUtf8());
  registry().setEngineStarter([this](platform::Engine* engine) {
    if (PlayerWindowService::isPlayerWindow(engine->launchText()) && nextPlayerFake_) {
      fakePlayers_[engine->windowId()] = new LightPlayerWindow(engine);
      return;
    }
    if (!PlayerWindowService::isPlayerWindow(engine->launchText())) {
      auto* channel = new platform::MethodChannel(QStringLiteral("vorn/boss_key"), engine);
      if (hostHandler) channel->setHostHandler(hostHandler);
    }
    StartupOptions options;
    options.platform = platformFor();
    options.services = [this](AppContext& context) { return servicesFor(context); };
    startApplication(engine, std::move(options));
  });
}

void ShellWindowsFixture::TearDown() {
  registry().closeAll();
  registry().setEngineStarter(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  qunsetenv("VORN_APP_SUPPORT_DIR");
  qunsetenv("VORN_CONFIG_URL");
}

ShellPlatform ShellWindowsFixture::platformFor() {
  ShellPlatform platform;
  platform.createTray = trays.factory();
  platform.trayAvailable = [this] { return trayAvailable; };
  platform.createWebView = createWebView ? createWebView : webViews.factory();
  platform.openInBrowser = [this](const QUrl& url) {
    browserOpens.push_back(url);
    return browserOpens_ok;
  };
  platform.primaryDisplay = [this] { return std::optional<platform::DisplayInfo>(display); };
  platform.exitProcess = [this](int code) { exitCodes.push_back(code); };
  platform.now = [this] { return now; };
  platform.limits = limits;
  platform.mainScreen = mainScreen;
  platform.adjustPlayerWindow = adjustPlayerWindow;
  return platform;
}

MainScreenSettings ShellWindowsFixture::quickMainScreenSettings() {
  MainScreenSettings settings;
  settings.limits.minimumCover = std::chrono::milliseconds(0);
  settings.limits.homeFirstLoad = std::chrono::milliseconds(2000);
  settings.limits.hotKeywords = std::chrono::milliseconds(500);
  settings.limits.signInHistorySync = std::chrono::milliseconds(1000);
  return settings;
}

ShellServices ShellWindowsFixture::servicesFor(AppContext& context) {
  ShellServices services = ShellServices::ofWindow(context);
  if (adjustServices) adjustServices(services);
  return services;
}

AppContext* ShellWindowsFixture::contextOf(int windowId) const {
  platform::Engine* engine = registry().engine(windowId);
  return engine ? engine->findChild<AppContext*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

int ShellWindowsFixture::openMainWindow() {
  const int id = registry().createWindow(QString());
  EXPECT_TRUE(waitUntil([&] { return rootOf(id) != nullptr; })) << "the root was not installed";
  return id;
}

ZelkDesktopApp* ShellWindowsFixture::rootOf(int windowId) const {
  platform::Engine* engine = registry().engine(windowId);
  return engine ? qobject_cast<ZelkDesktopApp*>(engine->rootWidget()) : nullptr;
}

int ShellWindowsFixture::openPlayerWindow(bool fake, const QString& launchText) {
  nextPlayerFake_ = fake;
  const int id = registry().createWindow(
      launchText.isEmpty() ? QStringLiteral(R"({"businessId":"player_window"})") : launchText);
  nextPlayerFake_ = false;
  return id;
}

LightPlayerWindow* ShellWindowsFixture::fakePlayer(int windowId) const {
  const auto it = fakePlayers_.find(windowId);
  return it == fakePlayers_.end() ? nullptr : it->second;
}

QStringList ShellWindowsFixture::logLines(int windowId) {
  if (AppContext* context = contextOf(windowId)) {
    // Lines are written in order: once this one is, so is every earlier one.
    expectValue(context->diagnosticLog().info(QStringLiteral("test marker")));
  }
  return diagnosticLogLines(supportDir.path());
}

}  // namespace vorn::testing
