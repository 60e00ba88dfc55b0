// Texts from the service of any length leave the main window's size alone:
// with every shown text of the demo catalogue 1,000 or 50,000 characters long
// (mixed CJK and Latin, or Latin with no place to break), each page still fits
// the window at its minimum size, as it does with the demo's own texts, and
// the window's minimum size stays the same.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QTest>
#include <map>

#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/main_screen.h"
#include "app/long_service_texts.h"
#include "app/services/session/auth_service.h"
#include "support/task_outcome.h"
#include "app/theme/theme_metrics.h"

namespace vorn {
namespace {

using testing::waitUntil;

struct PageSizes {
  QSize window;
  std::map<QString, QSize> pages;
};

class LongServiceTextTest : public testing::CatalogueShellFixture {
 protected:
  static Json demoDocument() {
    QFile file(testing::ServiceCatalogue::demoDataFile());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return Json::parse(bytes.constBegin(), bytes.constEnd());
  }

  // The fake service answers from `document` from now on.
  void serveCatalogue(Json document) {
    auto next = std::make_unique<testing::ServiceCatalogue>(service.baseUrl());
    next->load(std::move(document));
    auto nextRouter = std::make_unique<testing::CatalogueRouter>(*next);
    nextRouter->installPlainRoutes(service);
    router = std::move(nextRouter);
    catalogue = std::move(next);
  }

  MainScreen* mainScreenOf(int id) { return qobject_cast<MainScreen*>(rootOf(id)->homePage()); }

  void signIn(int main, MainScreen* screen) {
    const auto tokens =
        catalogue->accounts().issueTokens(catalogue->accounts().accountByName("demo")->id);
    testing::expectValue(contextOf(main)->auth().saveTokens(tokens.accessToken, tokens.refreshToken));
    testing::expectValue(screen->loadUserState());
    waitUntil([&] { return screen->isSignedIn(); }, 3000);
  }

  // Opens the main window at its minimum size, shows every page with its
  // content and the search results, and notes each one's minimum size; a
  // page that does not fit names the widgets that make it wide.
  PageSizes visitEveryPage(const char* name) {
    SCOPED_TRACE(name);
    PageSizes sizes;
    const int main = openMainWindow();
    MainScreen* screen = mainScreenOf(main);
    EXPECT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
    QWidget* window = rootOf(main)->window();
    window->resize(metrics::kMainWindowMinimumWidth, metrics::kMainWindowMinimumHeight);
    signIn(main, screen);
    for (int index = 0; index <= MainScreen::kMessagesIndex; ++index) {
      screen->selectNavItem(index);
      QTest::qWait(50);
    }
    for (const char* shown : {"homeModuleTitle", "rankingTitle", "historyEntry", "scheduleTab0",
                              "notificationCard0", "liveScreen"}) {
      EXPECT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); },
                            5000))
          << shown;
    }
    const auto measure = [&](const QString& page, QWidget* widget) {
      if (!widget) return;
      sizes.pages[page] = widget->minimumSizeHint();
      EXPECT_LE(widget->minimumSizeHint().width(), window->width())
          << page.toStdString() << " is made wide by:\n"
          << testing::widgetsWiderThan(widget, window->width()).join(QLatin1Char('\n')).toStdString();
    };
    for (int index = 0; index <= MainScreen::kMessagesIndex; ++index) {
      screen->selectNavItem(index);
      QTest::qWait(20);
      measure(QStringLiteral("page %1").arg(index), screen->page(index));
    }
    screen->selectNavItem(MainScreen::kHomeIndex);
    QTest::qWait(20);
    screen->onSearch(QStringLiteral("W"));
    EXPECT_TRUE(waitUntil([&] {
      return screen->findChild<QWidget*>(QStringLiteral("searchResultsTitle"));
    }, 3000));
    QTest::qWait(50);
    measure(QStringLiteral("search results"), screen->searchResults());
    sizes.window = window->minimumSizeHint();
    EXPECT_LE(sizes.window.width(), metrics::kMainWindowMinimumWidth);
    EXPECT_LE(window->width(), metrics::kMainWindowMinimumWidth);
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return sizes;
  }
};

TEST_F(LongServiceTextTest, EveryPageKeepsItsMinimumSize) {
  const Json demo = demoDocument();
  const PageSizes expected = visitEveryPage("demo texts");
  for (const testing::LongServiceText& text : testing::longServiceTexts()) {
    SCOPED_TRACE(text.name);
    serveCatalogue(testing::withLongServiceTexts(demo, text.text));
    const PageSizes sizes = visitEveryPage(text.name);
    EXPECT_EQ(sizes.window, expected.window);
    for (const auto& [page, size] : expected.pages) {
      EXPECT_EQ(sizes.pages.at(page).width(), size.width()) << page.toStdString();
    }
  }
}

}  // namespace
}  // namespace vorn
