// Custom web pages: the entry rules, the page screen with its web view, and
// the main screen's list with its sidebar items, selection and cache.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include "app/drawn_colours.h"
#include "app/plain_text_expectations.h"
#include "app/qstring_printer.h"
#include "app/features/custom_pages/desktop_custom_page.h"
#include "app/features/custom_pages/desktop_custom_page_screen.h"
#include "app/features/shell/main_screen.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/signed_in_main_window_fixture.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/features/shell/zelk_desktop_app.h"
#include "app/services/session/auth_service.h"
#include "app/theme/theme_controller.h"
#include "app/features/shell/main_sidebar.h"
#include "app/ui/search_glyphs.h"
#include "platform/core/json.h"
#include "platform/webview/web_view_stand_in.h"
#include "support/key_exchange_peer.h"
#include "support/reply_gate.h"
#include "support/sealed_transport_peer.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::waitUntil;
using testing::colourGap;
using testing::mostDistinctPixel;

Json entry(Json id, const char* title = "页面", const char* url = "https://pages.example/a") {
  return Json{{"id", std::move(id)},          {"title", title},
              {"url", url},                   {"enabled", true},
              {"display_position", "sidebar"}, {"open_mode", "webview"}};
}

Json with(Json base, const char* key, Json value) {
  base[key] = std::move(value);
  return base;
}

Json without(Json base, const char* key) {
  base.erase(key);
  return base;
}

std::vector<qint64> idsOf(const Json& data) {
  std::vector<qint64> ids;
  const auto pages = readCustomPages(Json{{"code", 0}, {"data", data}});
  if (pages) {
    for (const DesktopCustomPage& page : *pages) ids.push_back(page.id);
  }
  return ids;
}

TEST(CustomPageRules, EntriesAreUsedOnlyWhenEveryRuleHolds) {
  struct Case {
    const char* name;
    Json entry;
    bool used;
  };
  const Case cases[] = {
      {"id as text", entry("12"), true},
      {"id 0", entry(0), false},
      {"id absent", without(entry(1), "id"), false},
      {"blank title", with(entry(1), "title", "  "), false},
      {"enabled TRUE", with(entry(1), "enabled", "TRUE"), true},
      {"enabled 1", with(entry(1), "enabled", 1), true},
      {"enabled 0", with(entry(1), "enabled", 0), false},
      {"enabled no", with(entry(1), "enabled", "no"), false},
      {"enabled absent", without(entry(1), "enabled"), false},
      {"Sidebar", with(entry(1), "display_position", "Sidebar"), false},
      {"other open mode", with(entry(1), "open_mode", "browser"), false},
      {"ftp", with(entry(1), "url", "ftp://pages.example/a"), false},
      {"no host", with(entry(1), "url", "https:///a"), false},
      {"HTTPS", with(entry(1), "url", "HTTPS://pages.example/a"), true},
      {"http", with(entry(1), "url", "http://pages.example/a"), true},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(idsOf(Json::array({test.entry})).size(), test.used ? 1u : 0u) << test.name;
  }
  EXPECT_EQ(idsOf(Json::array({entry("12")})), std::vector<qint64>{12});

  struct Browser {
    const char* name;
    Json entry;
    bool allowed;
  };
  const Browser browsers[] = {
      {"absent", entry(1), true},        {"null", with(entry(1), "allow_browser", nullptr), false},
      {"false", with(entry(1), "allow_browser", false), false},
      {"0", with(entry(1), "allow_browser", 0), false},
      {"text false", with(entry(1), "allow_browser", "false"), false},
      {"true", with(entry(1), "allow_browser", true), true},
  };
  for (const Browser& test : browsers) {
    ASSERT_TRUE(DesktopCustomPage::fromJson(test.entry)) << test.name;
    EXPECT_EQ(DesktopCustomPage::fromJson(test.entry)->allowBrowser, test.allowed) << test.name;
  }

  // Sort order, then id; no sort order reads 0.
  Json sorted = Json::array({with(entry(9), "sort_order", 5), with(entry(3), "sort_order", "5"),
                             entry(7), Json("junk")});
  EXPECT_EQ(idsOf(sorted), (std::vector<qint64>{7, 3, 9}));

  EXPECT_EQ(customPageGlyph(QStringLiteral("Download")), SearchGlyph::download);
  EXPECT_EQ(customPageGlyph(QStringLiteral("rocket")), SearchGlyph::link);
  EXPECT_EQ(customPageGlyph(QString()), SearchGlyph::link);
  EXPECT_EQ(DesktopCustomPage::fromJson(with(entry(1), "icon", nullptr))->icon,
            QStringLiteral("link"));

  // Replies that are not a success list change nothing.
  EXPECT_FALSE(readCustomPages(Json{{"code", 1}, {"data", Json::array()}}));
  EXPECT_FALSE(readCustomPages(Json{{"code", 0}, {"data", Json::object()}}));
  EXPECT_FALSE(readCustomPages(Json::array()));
}

class CustomPageScreenTest : public ::testing::Test {
 protected:
  DesktopCustomPageScreen* open(const QString& url, bool allowBrowser = true,
                                const QString& title = QStringLiteral("帮助中心")) {
    DesktopCustomPageScreen::Inputs inputs{title, url, allowBrowser};
    platform::WebViewFactory createWebView = webViews.factory();
    if (withoutWebEngine) {
      createWebView = [](QWidget* parent) {
        return std::make_unique<platform::WebViewStandIn>(parent);
      };
    }
    DesktopCustomPageScreen::Services services{&theme, std::move(createWebView),
                                               [this](const QUrl& address) {
                                                 opened.push_back(address);
                                                 return browserWorks;
                                               }};
    screen = std::make_unique<DesktopCustomPageScreen>(std::move(inputs), std::move(services));
    screen->resize(800, 600);
    screen->show();
    return screen.get();
  }
  QString failureText() const {
    return screen->findChild<QLabel*>(QStringLiteral("customPageFailureText"))->text();
  }
  QLabel* band() const { return screen->findChild<QLabel*>(QStringLiteral("customPageErrorBand")); }

  ThemeController theme;
  testing::FakeWebViews webViews;
  // Pages come to the stand-in of a build without a web engine (the Windows program).
  bool withoutWebEngine = false;
  std::vector<QUrl> opened;
  bool browserWorks = true;
  std::unique_ptr<DesktopCustomPageScreen> screen;
};

TEST_F(CustomPageScreenTest, LoadsTheAddressAndOpensItInTheBrowser) {
  open(QStringLiteral("https://pages.example/help"));
  ASSERT_TRUE(waitUntil([&] { return screen->isReady(); }));
  ASSERT_EQ(webViews.loads.size(), 1u);
  EXPECT_EQ(webViews.loads[0], QUrl(QStringLiteral("https://pages.example/help")));
  EXPECT_TRUE(screen->findChild<QAbstractButton*>(QStringLiteral("customPageRefresh"))->isEnabled());
  EXPECT_FALSE(screen->findChild<QAbstractButton*>(QStringLiteral("customPageBack"))->isEnabled());

  screen->findChild<QAbstractButton*>(QStringLiteral("customPageOpenInBrowser"))->click();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_FALSE(band()->isVisible());
  browserWorks = false;
  screen->findChild<QAbstractButton*>(QStringLiteral("customPageOpenInBrowser"))->click();
  EXPECT_TRUE(band()->isVisible());
  EXPECT_EQ(band()->text(), QStringLiteral("无法打开网页，请检查系统浏览器设置。"));
  EXPECT_TRUE(screen->isReady());  // the page stays under the band
}

TEST_F(CustomPageScreenTest, TheTitleShowsAsWritten) {
  for (const QString& title : testing::kMarkupTexts) {
    SCOPED_TRACE(title.toStdString());
    open(QStringLiteral("https://pages.example/help"), true, title);
    testing::expectShownAsWritten(screen->findChild<QLabel*>(QStringLiteral("customPageTitle")),
                                  title);
  }
}

// A title longer than the bar ends in an ellipsis inside its room, and shows
// whole again once the bar is wide enough.
TEST_F(CustomPageScreenTest, ALongTitleEndsInAnEllipsis) {
  const QString title = QStringLiteral("会员服务与常见问题解答").repeated(8);
  open(QStringLiteral("https://pages.example/help"), true, title);
  auto* label = screen->findChild<QLabel*>(QStringLiteral("customPageTitle"));
  ASSERT_NE(label, nullptr);
  QCoreApplication::processEvents();
  const QString shown = label->text();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(title.startsWith(shown.chopped(1)));
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->contentsRect().width());

  screen->resize(QFontMetrics(label->font()).horizontalAdvance(title) + 400, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(label->text(), title);
}

TEST_F(CustomPageScreenTest, AFailedLoadShowsTheFailureAndReloadStartsAgain) {
  webViews.nextLoad = testing::FakeLoad::fail;
  open(QStringLiteral("https://pages.example/help"), false);
  ASSERT_TRUE(waitUntil([&] { return screen->errorText().has_value(); }));
  EXPECT_TRUE(screen->errorText()->endsWith(QStringLiteral("（NET-001）")));
  EXPECT_EQ(failureText(), QStringLiteral("网页暂时无法显示，请检查网络。"));
  EXPECT_EQ(screen->findChild<QAbstractButton*>(QStringLiteral("customPageOpenInBrowser")), nullptr);
  webViews.nextLoad = testing::FakeLoad::succeed;
  screen->findChild<QAbstractButton*>(QStringLiteral("customPageRetry"))->click();
  ASSERT_TRUE(waitUntil([&] { return screen->isReady(); }));
  EXPECT_FALSE(screen->errorText().has_value());
  EXPECT_EQ(webViews.loads.size(), 2u);
}

TEST_F(CustomPageScreenTest, AnUnusableAddressShowsTheConfigurationText) {
  open(QStringLiteral("ftp://pages.example/help"));
  ASSERT_TRUE(waitUntil([&] { return screen->errorText().has_value(); }));
  EXPECT_TRUE(screen->errorText()->endsWith(QStringLiteral("（CFG-001）")))
      << screen->errorText()->toStdString();
  EXPECT_EQ(webViews.created, 0);
  EXPECT_EQ(failureText(), QStringLiteral("网页暂时无法显示，请检查网络或使用浏览器打开。"));
  screen->openInBrowser();
  EXPECT_EQ(band()->text(), QStringLiteral("网页地址无效。"));
  EXPECT_TRUE(opened.empty());
}

// Without a web engine the page cannot be shown here, whatever the network does: the page's
// place says so, offers no reload, and leads to the system browser where the page allows it.
TEST_F(CustomPageScreenTest, WithoutAWebEngineThePageSaysSoAndLeadsToTheBrowserWhereAllowed) {
  withoutWebEngine = true;
  for (const bool allowBrowser : {true, false}) {
    SCOPED_TRACE(allowBrowser ? "browser allowed" : "browser not allowed");
    opened.clear();
    open(QStringLiteral("https://pages.example/help"), allowBrowser);
    ASSERT_TRUE(waitUntil([&] { return screen->showsNotice(); }));
    auto* notice = screen->findChild<QLabel*>(QStringLiteral("customPageNoticeText"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), allowBrowser
                                  ? platform::WebViewStandIn::notice()
                                  : QStringLiteral("此版本不含内嵌网页视图，无法显示此页面。"));
    EXPECT_FALSE(screen->errorText().has_value());
    EXPECT_FALSE(band()->isVisible());
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("customPageFailureText"))->isVisible());
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("customPageRetry"))->isVisible());
    EXPECT_FALSE(
        screen->findChild<QAbstractButton*>(QStringLiteral("customPageRefresh"))->isEnabled());

    auto* browser = screen->findChild<QAbstractButton*>(QStringLiteral("customPageNoticeOpen"));
    if (!allowBrowser) {
      EXPECT_EQ(browser, nullptr);
      continue;
    }
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isVisible());
    browser->click();
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://pages.example/help"))});
    // A browser that does not open says so above the notice, which stays.
    browserWorks = false;
    browser->click();
    EXPECT_EQ(band()->text(), QStringLiteral("无法打开网页，请检查系统浏览器设置。"));
    EXPECT_TRUE(notice->isVisible());
    browserWorks = true;
  }
}

TEST_F(CustomPageScreenTest, AScreenRemovedMidStartTouchesNothing) {
  webViews.nextLoad = testing::FakeLoad::hold;
  open(QStringLiteral("https://pages.example/help"));
  ASSERT_TRUE(waitUntil([&] { return webViews.loads.size() == 1u; }));
  screen.reset();
  webViews.finishHeldLoad(true);
  QTest::qWait(50);
  SUCCEED();  // under the sanitizers: no use of the removed screen
}

class MainScreenCustomPagesTest : public testing::ShellWindowsFixture {
 protected:
  void SetUp() override {
    ShellWindowsFixture::SetUp();
    keys = std::make_unique<testing::KeyExchangePeer>(service);
    sealed = std::make_unique<testing::SealedTransportPeer>(service, *keys);
    sealed->setHandler("GET", QStringLiteral("/api/desktop/custom-pages"),
                       [this](const testing::RecordedRequest&) {
                         ++listRequests;
                         testing::FakeReply reply =
                             testing::FakeReply::json(Json{{"code", 0}, {"data", pages}});
                         if (!delays.empty()) {
                           reply = reply.withDelay(delays.front());
                           delays.erase(delays.begin());
                         }
                         return reply;
                       });
  }
  MainScreen* screenOf(int main) {
    return qobject_cast<MainScreen*>(rootOf(main)->homePage());
  }
  static SidebarNavItem* item(MainScreen* screen, qint64 id) {
    return screen->findChild<SidebarNavItem*>(QStringLiteral("customNavItem%1").arg(id));
  }
  static QWidget* heading(MainScreen* screen) {
    return screen->findChild<QWidget*>(QStringLiteral("sidebarCustomHeading"));
  }

  std::unique_ptr<testing::KeyExchangePeer> keys;
  std::unique_ptr<testing::SealedTransportPeer> sealed;
  Json pages = Json::array({with(entry(2, "帮助中心", "https://pages.example/help"), "icon", "help"),
                            with(entry(1, "关于", "https://pages.example/about"), "sort_order", -1)});
  std::vector<std::chrono::milliseconds> delays;
  int listRequests = 0;
};

TEST_F(MainScreenCustomPagesTest, PagesAppearUnderTheHeadingAndAnEmptyListClearsTheSelection) {
  const int main = openMainWindow();
  MainScreen* screen = screenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->customPages().size() == 2u; }));
  EXPECT_EQ(screen->customPages()[0].id, 1);
  ASSERT_NE(heading(screen), nullptr);
  EXPECT_TRUE(heading(screen)->isVisibleTo(screen));
  ASSERT_NE(item(screen, 2), nullptr);

  item(screen, 2)->click();
  ASSERT_TRUE(screen->selectedCustomPage());
  EXPECT_EQ(*screen->selectedCustomPage(), 2);
  EXPECT_TRUE(item(screen, 2)->isSelected());
  EXPECT_FALSE(screen->findChild<SidebarNavItem*>(QStringLiteral("navItem0"))->isSelected());
  ASSERT_NE(screen->customPageScreen(), nullptr);
  EXPECT_EQ(screen->customPageScreen()->property("customPageKey").toString(),
            QStringLiteral("custom_page_2_https://pages.example/help"));
  ASSERT_TRUE(waitUntil([&] { return screen->customPageScreen()->isReady(); }));

  // A search closes the page's web view; choosing the page again starts a fresh one.
  screen->onSearch(QStringLiteral("灯塔"));
  EXPECT_EQ(screen->customPageScreen(), nullptr);
  item(screen, 2)->click();
  EXPECT_FALSE(screen->searchQuery());
  ASSERT_NE(screen->customPageScreen(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return webViews.loads.size() == 2u; }));

  // A changed title rebuilds the page; an empty list removes everything.
  pages = Json::array({with(entry(2, "帮助", "https://pages.example/help"), "icon", "help")});
  testing::waitForOutcome(screen->loadCustomPages());
  ASSERT_NE(screen->customPageScreen(), nullptr);
  EXPECT_EQ(screen->customPageScreen()->findChild<QLabel*>(QStringLiteral("customPageTitle"))->text(),
            QStringLiteral("帮助"));
  pages = Json::array();
  testing::waitForOutcome(screen->loadCustomPages());
  EXPECT_TRUE(screen->customPages().empty());
  EXPECT_FALSE(screen->selectedCustomPage());
  EXPECT_EQ(screen->customPageScreen(), nullptr);
  EXPECT_FALSE(screen->hasCachedCustomPage(2));
  EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("sidebarCustomPages"))->isVisibleTo(screen));
  EXPECT_TRUE(screen->findChild<SidebarNavItem*>(QStringLiteral("navItem0"))->isSelected());
}

TEST_F(MainScreenCustomPagesTest, OnlyTheNewestOfOverlappingLoadsApplies) {
  const int main = openMainWindow();
  MainScreen* screen = screenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->customPages().size() == 2u; }));
  // The first load answers late with one page; the second at once with none.
  pages = Json::array({entry(5, "旧")});
  delays = {std::chrono::milliseconds(400)};
  const int before = listRequests;
  auto slow = screen->loadCustomPages();
  ASSERT_TRUE(waitUntil([&] { return listRequests == before + 1; }));
  pages = Json::array();
  testing::waitForOutcome(screen->loadCustomPages());
  EXPECT_TRUE(screen->customPages().empty());
  testing::waitForOutcome(std::move(slow));
  EXPECT_TRUE(screen->customPages().empty());

  // A failing load changes nothing.
  pages = Json::array({entry(6, "新")});
  testing::waitForOutcome(screen->loadCustomPages());
  ASSERT_EQ(screen->customPages().size(), 1u);
  sealed->setReply("GET", QStringLiteral("/api/desktop/custom-pages"),
                   testing::FakeReply::json(Json{{"code", 500}}, 500));
  testing::waitForOutcome(screen->loadCustomPages());
  EXPECT_EQ(screen->customPages().size(), 1u);
}

// Where the build has no web engine (the Windows program) a page shows the stand-in's notice
// in its place: in the theme's text colour, on the page's ground, in either theme, with a
// button to the browser only where the page allows it.
class CustomPageNoticeTest : public testing::SignedInMainWindowFixture {
 protected:
  void SetUp() override {
    SignedInMainWindowFixture::SetUp();
    createWebView = [](QWidget* parent) {
      return std::make_unique<platform::WebViewStandIn>(parent);
    };
  }
  std::optional<qint64> pageTitled(const QString& title) const {
    for (const DesktopCustomPage& page : screen->customPages()) {
      if (page.title == title) return page.id;
    }
    return std::nullopt;
  }
};

TEST_F(CustomPageNoticeTest, TheNoticeIsDrawnInTheThemesTextColour) {
  for (const char* mode : {"dark", "light"}) {
    SCOPED_TRACE(mode);
    ASSERT_NO_FATAL_FAILURE(startSignedInIn(mode));
    const AppThemeData& theme = rootOf(main)->theme().theme();
    ASSERT_EQ(theme.dark, QByteArray(mode) == "dark");
    for (const QString& title :
         {QStringLiteral("关于演示服务"), QStringLiteral("会员权益"), QStringLiteral("帮助中心")}) {
      SCOPED_TRACE(title.toStdString());
      std::optional<qint64> id;
      ASSERT_TRUE(waitUntil([&] { return (id = pageTitled(title)).has_value(); }, testing::kWaitLimitMs));
      SidebarNavItem* navItem = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        navItem = screen->findChild<SidebarNavItem*>(QStringLiteral("customNavItem%1").arg(*id));
        return navItem != nullptr;
      }));
      navItem->click();
      ASSERT_TRUE(waitUntil(
          [&] { return screen->customPageScreen() && screen->customPageScreen()->showsNotice(); }));
      auto* notice =
          screen->customPageScreen()->findChild<QLabel*>(QStringLiteral("customPageNoticeText"));
      ASSERT_NE(notice, nullptr);
      ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
      // The demo's help centre may not leave for the browser: no button leads there.
      auto* browser =
          screen->customPageScreen()->findChild<QWidget*>(QStringLiteral("customPageNoticeOpen"));
      EXPECT_EQ(browser != nullptr, title != QStringLiteral("帮助中心"));
      EXPECT_EQ(notice->palette().color(notice->foregroundRole()).name(),
                theme.colors.textPrimary.name());
      // The pixel that stands out most from the ground is the text's: in the line across the
      // middle, where the notice is drawn (nothing else of the window reaches there).
      QWidget* window = notice->window();
      const int line = QFontMetrics(notice->font()).lineSpacing();
      const QRect middle(0, notice->height() / 2 - line, notice->width(), 2 * line);
      const QImage drawn =
          window->grab(middle.translated(notice->mapTo(window, QPoint(0, 0)))).toImage();
      const QColor ground = drawn.pixelColor(0, 0);
      const QColor ink = mostDistinctPixel(drawn, ground);
      EXPECT_LT(colourGap(ink, theme.colors.textPrimary), 60)
          << ink.name().toStdString() << " on " << ground.name().toStdString();
    }
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace vorn
