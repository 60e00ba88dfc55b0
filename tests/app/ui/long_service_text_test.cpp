// Texts from the service of any length leave the main window's size alone:
// with the shown texts of the demo catalogue 1,000 or 50,000 characters long
// (mixed CJK and Latin, or Latin with no place to break), each page still fits
// the window at its minimum size and no page's content is wider than its view.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QScrollArea>
#include <QTest>

#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/settings/pc_announcement_dialog.h"
#include "app/features/settings/pc_update_dialog.h"
#include "app/features/shell/main_screen.h"
#include "app/long_service_texts.h"
#include "app/services/session/auth_service.h"
#include "app/theme/theme_controller.h"
#include "support/task_outcome.h"
#include "app/theme/theme_metrics.h"

namespace vorn {
namespace {

using testing::waitUntil;

// The scroll areas under `page` whose content is wider than their view, with
// the widgets that make it so.
QStringList overflowingScrollAreas(QWidget* page) {
  QStringList found;
  for (auto* area : page->findChildren<QScrollArea*>()) {
    QWidget* content = area->widget();
    if (!content || !area->isVisible()) continue;
    const int view = area->viewport()->width();
    if (content->width() <= view) continue;
    found << area->objectName() + QStringLiteral(": ") +
                 testing::widgetsWiderThan(content, view).join(QStringLiteral(", "));
  }
  return found;
}

class LongServiceTextTest : public testing::CatalogueShellFixture,
                            public ::testing::WithParamInterface<testing::LongServiceText> {
 protected:
  static constexpr int kServiceWaitMs = 60000;

  MainScreen* mainScreenOf(int id) { return qobject_cast<MainScreen*>(rootOf(id)->homePage()); }

  void signIn(int main, MainScreen* screen) {
    saveDemoTokens(*contextOf(main));
    testing::expectValue(screen->loadUserState());
    waitUntil([&] { return screen->isSignedIn(); }, 3000);
  }

  // Opens the main window at its minimum size, shows every page with its
  // content and the search results, and checks that none of them is wider than
  // the window or has content wider than its view; a page that is names the
  // widgets that make it wide.
  void visitEveryPage(const QString& query) {
    const int main = openMainWindow();
    MainScreen* screen = mainScreenOf(main);
    // The fake service serialises documents of 50,000-character texts: under
    // the sanitizers on a busy machine that alone takes seconds a reply.
    ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }, kServiceWaitMs));
    QWidget* window = rootOf(main)->window();
    window->resize(metrics::kMainWindowMinimumWidth, metrics::kMainWindowMinimumHeight);
    signIn(main, screen);
    for (int index = 0; index <= MainScreen::kMessagesIndex; ++index) {
      screen->selectNavItem(index);
      QTest::qWait(50);
    }
    for (const char* shown : {"homeModuleTitle", "rankingTitle", "historyEntry", "scheduleTab0",
                              "notificationCard0", "liveScreen", "bannerSlide"}) {
      EXPECT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); },
                            kServiceWaitMs))
          << shown;
    }
    const auto check = [&](const QString& page, QWidget* widget) {
      if (!widget) return;
      EXPECT_LE(widget->minimumSizeHint().width(), window->width())
          << page.toStdString() << " is made wide by:\n"
          << testing::widgetsWiderThan(widget, window->width()).join(QLatin1Char('\n')).toStdString();
      const QStringList overflowing = overflowingScrollAreas(widget);
      EXPECT_TRUE(overflowing.isEmpty())
          << page.toStdString() << ":\n" << overflowing.join(QLatin1Char('\n')).toStdString();
    };
    for (int index = 0; index <= MainScreen::kMessagesIndex; ++index) {
      screen->selectNavItem(index);
      QTest::qWait(20);
      check(QStringLiteral("page %1").arg(index), screen->page(index));
    }
    // The banner's slides stay inside the window.
    for (QWidget* slide : screen->findChildren<QWidget*>(QStringLiteral("bannerSlide"))) {
      EXPECT_LE(slide->width(), window->width());
    }
    screen->selectNavItem(MainScreen::kHomeIndex);
    QTest::qWait(20);
    screen->onSearch(query);
    EXPECT_TRUE(waitUntil([&] {
      return screen->findChild<QWidget*>(QStringLiteral("searchResultsTitle"));
    }, kServiceWaitMs));
    // The results fade in and lay out over a few turns.
    waitUntil([&] { return overflowingScrollAreas(screen->searchResults()).isEmpty(); }, 3000);
    check(QStringLiteral("search results"), screen->searchResults());
    EXPECT_LE(window->width(), metrics::kMainWindowMinimumWidth);
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_P(LongServiceTextTest, NoPageGrowsWiderThanTheWindow) {
  serveCatalogue(testing::withLongServiceTexts(demoDocument(), GetParam().text));
  visitEveryPage(GetParam().text.left(4));
}

INSTANTIATE_TEST_SUITE_P(LongTexts, LongServiceTextTest,
                         ::testing::ValuesIn(testing::longServiceTexts()), testing::longServiceTextCase);

// The announcement and the update offer: a long title, message, feature or
// note leaves the dialog as wide as the demo's texts do.
TEST(LongServiceTextDialogTest, DialogsKeepTheirMinimumWidth) {
  ThemeController theme;
  const auto minimumWidths = [&theme](const QString& text) {
    PCAnnouncementConfig announcement;
    announcement.isMaintenance = true;
    announcement.title = text;
    announcement.message = text;
    announcement.affectedFeatures = {text};
    PCAnnouncementDialog notice(announcement, theme, [] { return QDateTime::currentDateTime(); });
    PCUpdateInfo offer;
    offer.version = text;
    offer.versionCode = 200;
    offer.description = text;
    offer.downloadUrl = QStringLiteral("https://example.test/a.exe");
    PCUpdateDialog update(offer, UpdateDialogServices{}, theme);
    return std::pair(notice.minimumSizeHint().width(), update.minimumSizeHint().width());
  };
  const auto expected = minimumWidths(QStringLiteral("系统维护通知"));
  for (const testing::LongServiceText& text : testing::longServiceTexts()) {
    EXPECT_EQ(minimumWidths(text.text), expected) << text.name;
  }
}

}  // namespace
}  // namespace vorn
