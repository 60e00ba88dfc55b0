// The fallback screen: its banner, body, reconnect and browser actions.
#include "app/features/shell/fallback_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QStackedLayout>
#include <QTest>

#include "app/features/shell/shell_windows_fixture.h"
#include "app/theme/theme_controller.h"
#include "platform/async/completion.h"
#include "support/platform_fakes/fake_web_view.h"

namespace vorn {
namespace {

using testing::FakeLoad;
using testing::FakeWebViews;
using testing::waitUntil;

const QString kUnavailable = QStringLiteral("兜底网页暂时无法显示，请检查网络或使用右上角浏览器打开。");
const QString kAddress = QStringLiteral("http://127.0.0.1:9/fallback");

class FallbackScreenTest : public ::testing::Test {
 protected:
  std::unique_ptr<FallbackScreen> make(std::optional<QString> startupError,
                                       QString address = kAddress) {
    FallbackScreen::Inputs inputs{
        QStringLiteral("澜屿视频"),
        std::move(address),
        std::move(startupError),
        [this]() -> QCoro::Task<bool> {
          ++retries;
          co_return co_await retryResult;
        },
        [this]() -> QCoro::Task<void> {
          ++closes;
          co_return;
        },
        webViews.factory(),
        [this](const QUrl& url) {
          opened.push_back(url);
          return browserWorks;
        }};
    auto screen = std::make_unique<FallbackScreen>(std::move(inputs), theme);
    screen->resize(900, 600);
    screen->show();
    return screen;
  }

  static QString bodyText(const FallbackScreen& screen) {
    auto* label = screen.findChild<QLabel*>(QStringLiteral("fallbackUnavailableText"));
    return label && label->isVisible() ? label->text() : QString();
  }
  static bool progressShown(const FallbackScreen& screen) {
    auto* progress = screen.findChild<QWidget*>(QStringLiteral("fallbackProgress"));
    return progress && progress->isVisible();
  }
  static QString banner(const FallbackScreen& screen) {
    auto* label = screen.findChild<QLabel*>(QStringLiteral("fallbackBanner"));
    return label && label->isVisible() ? label->text() : QString();
  }
  static QAbstractButton* button(const FallbackScreen& screen, const char* name) {
    return screen.findChild<QAbstractButton*>(QString::fromLatin1(name));
  }

  ThemeController theme;
  FakeWebViews webViews;
  platform::Completion<bool> retryResult;
  int retries = 0;
  int closes = 0;
  std::vector<QUrl> opened;
  bool browserWorks = true;
};

TEST_F(FallbackScreenTest, TheBannerAndBodyFollowTheStartUpErrorAndThePageLoad) {
  struct Case {
    const char* name;
    std::optional<QString> startupError;
    QString address;
    bool webViewFails;
    FakeLoad load;
    QString banner;
    QString body;  // the unavailable text, or "" when the page shows
    bool refreshEnabled;
  };
  const QString configuration = QStringLiteral("应用配置异常，请重启后重试（CFG-001）");
  const QString network = QStringLiteral("网络请求失败，请稍后重试（NET-001）");
  const Case cases[] = {
      // The stored start-up text goes through the safe message again.
      {"start-up error, page loads", QStringLiteral("应用配置异常，请重启后重试（CFG-001）"),
       kAddress, false, FakeLoad::succeed, configuration, QString(), true},
      {"start-up error, page still loading", QStringLiteral("x"), kAddress, false, FakeLoad::hold,
       configuration, kUnavailable, false},
      {"no web view", QStringLiteral("x"), kAddress, true, FakeLoad::succeed, network, kUnavailable,
       false},
      {"page fails", std::nullopt, kAddress, false, FakeLoad::fail, network, kUnavailable, false},
      {"not an http address", std::nullopt, QStringLiteral("file:///etc/passwd"), false,
       FakeLoad::succeed, configuration, kUnavailable, false},
      {"no host", std::nullopt, QStringLiteral("http://"), false, FakeLoad::succeed, configuration,
       kUnavailable, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    webViews.failCreation = c.webViewFails;
    webViews.nextLoad = c.load;
    const int loadsBefore = static_cast<int>(webViews.loads.size());
    auto screen = make(c.startupError, c.address);
    bool finished = false;
    QObject::connect(screen.get(), &FallbackScreen::loadFinished, [&] { finished = true; });
    // The page loads after the screen's first frame.
    ASSERT_TRUE(waitUntil(
        [&] { return finished || static_cast<int>(webViews.loads.size()) > loadsBefore; }));
    EXPECT_EQ(banner(*screen), c.banner);
    EXPECT_EQ(bodyText(*screen), c.body);
    EXPECT_FALSE(progressShown(*screen));
    EXPECT_EQ(button(*screen, "fallbackRefresh")->isEnabled(), c.refreshEnabled);
    const bool pageShown = c.body.isEmpty();
    EXPECT_EQ(screen->isWebViewReady(), pageShown);
    if (!c.webViewFails && FallbackScreen::isValidAddress(c.address)) {
      ASSERT_EQ(static_cast<int>(webViews.loads.size()), loadsBefore + 1);
      EXPECT_EQ(webViews.loads.back(), QUrl(c.address));
    }
    webViews.finishHeldLoad(false);
  }
}

TEST_F(FallbackScreenTest, RefreshReloadsTheShownPage) {
  auto screen = make(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return screen->isWebViewReady(); }));
  EXPECT_TRUE(banner(*screen).isEmpty());
  QTest::mouseClick(button(*screen, "fallbackRefresh"), Qt::LeftButton);
  EXPECT_EQ(webViews.reloads, 1);
}

TEST_F(FallbackScreenTest, ReconnectRunsOnceAndAFailedRetryShowsTheNetworkMessage) {
  webViews.failCreation = true;
  auto screen = make(QStringLiteral("x"));
  QAbstractButton* reconnect = button(*screen, "fallbackReconnect");
  reconnect->click();
  reconnect->click();  // while the first retry runs
  EXPECT_EQ(retries, 1);
  EXPECT_TRUE(screen->isRetrying());
  EXPECT_FALSE(reconnect->isEnabled());
  EXPECT_EQ(reconnect->text(), QStringLiteral("正在重试"));
  // The retry clears the message: the progress shows while it runs.
  EXPECT_TRUE(banner(*screen).isEmpty());
  EXPECT_TRUE(progressShown(*screen));

  retryResult.complete(false);
  EXPECT_EQ(banner(*screen), QStringLiteral("网络请求失败，请稍后重试（NET-001）"));
  EXPECT_TRUE(reconnect->isEnabled());
  EXPECT_EQ(reconnect->text(), QStringLiteral("重新连接"));
  EXPECT_EQ(bodyText(*screen), kUnavailable);
}

TEST_F(FallbackScreenTest, TheBrowserGetsTheAddressAndAFailureIsShownWithoutCode) {
  auto screen = make(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return screen->isWebViewReady(); }));
  button(*screen, "fallbackOpenBrowser")->click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.front(), QUrl(kAddress));
  EXPECT_TRUE(banner(*screen).isEmpty());

  browserWorks = false;
  button(*screen, "fallbackOpenBrowser")->click();
  EXPECT_EQ(banner(*screen), QStringLiteral("无法打开兜底地址，请检查系统浏览器设置。"));
}

TEST_F(FallbackScreenTest, BothCloseButtonsRunTheCloseOperation) {
  auto screen = make(std::nullopt);
  button(*screen, "fallbackCloseIcon")->click();
  button(*screen, "fallbackCloseButton")->click();
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(button(*screen, "fallbackCloseIcon")->toolTip(), QStringLiteral("关闭"));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("fallbackTitle"))->text(),
            QStringLiteral("澜屿视频 兜底页面"));
}

}  // namespace
}  // namespace vorn
