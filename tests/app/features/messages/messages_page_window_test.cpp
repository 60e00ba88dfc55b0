// The message centre and its detail pages inside the main window, against the
// demo catalogue: every text follows a live change of the font settings, and
// service texts of any length leave the window's minimum size and the detail
// page's layout as they were.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <map>
#include <ostream>

#include "app/features/messages/notification_detail_screen.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/main_screen.h"
#include "app/long_service_texts.h"
#include "app/services/session/auth_service.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::waitUntil;

// The tabs as the centre orders them, and the detail pages the demo's first
// card of each opens: a comment reply, a feedback reply (with its thread), a
// system notice and an update notice (with its button).
constexpr int kCommentTab = 0;
constexpr int kFeedbackTab = 1;
constexpr int kSystemTab = 2;
constexpr int kUpdateTab = 3;

class MessagesPageWindowTest : public testing::CatalogueShellFixture {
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

  // The main window at its minimum size, signed in as the demo user, on the
  // message centre.
  void openCentre() {
    const int main = openMainWindow();
    screen = qobject_cast<MainScreen*>(rootOf(main)->homePage());
    ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
    theme = &rootOf(main)->theme();
    window = rootOf(main)->window();
    window->resize(metrics::kMainWindowMinimumWidth, metrics::kMainWindowMinimumHeight);
    const auto tokens =
        catalogue->accounts().issueTokens(catalogue->accounts().accountByName("demo")->id);
    testing::expectValue(contextOf(main)->auth().saveTokens(tokens.accessToken, tokens.refreshToken));
    testing::expectValue(screen->loadUserState());
    ASSERT_TRUE(waitUntil([&] { return screen->isSignedIn(); }, 3000));
    screen->selectNavItem(MainScreen::kMessagesIndex);
    centre = screen->page(MainScreen::kMessagesIndex);
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(waitUntil([&] { return card(); }, 5000));
  }

  // The first card of the tab shown.
  QAbstractButton* card() const {
    for (auto* found : centre->findChildren<QAbstractButton*>(QStringLiteral("notificationCard0"))) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }

  // The first card of `tab`, tapped: its detail page, once it shows.
  NotificationDetailScreen* openDetail(int tab) {
    centre->findChild<QTabBar*>(QStringLiteral("notificationTabs"))->setCurrentIndex(tab);
    if (!waitUntil([&] { return card(); }, 5000)) return nullptr;
    QTest::mouseClick(card(), Qt::LeftButton);
    NotificationDetailScreen* detail = nullptr;
    waitUntil([&] {
      detail = centre->findChild<NotificationDetailScreen*>();
      return detail && detail->isVisible() &&
             (tab != kFeedbackTab || (!detail->isLoadingFeedback() && detail->feedbackRecord()));
    }, 5000);
    QTest::qWait(20);
    return detail;
  }

  void closeDetail() {
    if (auto* back = centre->findChild<QAbstractButton*>(QStringLiteral("notificationDetailBack"))) {
      back->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  MainScreen* screen = nullptr;
  ThemeController* theme = nullptr;
  QWidget* window = nullptr;
  QWidget* centre = nullptr;
};

// ---- Fonts ----

struct ShownText {
  QPointer<QWidget> widget;
  std::string name;
  int pixelSize = 0;
  int weight = 0;
};

// Every widget under `page` that shows a text of its own: labels with a text,
// buttons with a text, tab bars and text views.
std::vector<ShownText> shownTexts(QWidget* page) {
  std::vector<ShownText> found;
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(page)) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
    if (auto* bar = qobject_cast<QTabBar*>(widget)) text = bar->tabText(0);
    if (auto* view = qobject_cast<QTextEdit*>(widget)) text = view->toPlainText();
    if (text.isEmpty()) continue;
    found.push_back({widget,
                     (widget->objectName() + QStringLiteral(" \"") + text.left(12) + QLatin1Char('"'))
                         .toStdString(),
                     widget->font().pixelSize(), widget->font().weight()});
  }
  return found;
}

// Each text of `before` (taken at the standard size and weight) now shows at
// `typography`'s size and weight.
void expectTextsFollow(const std::vector<ShownText>& before, const Typography& typography,
                       const std::string& where) {
  for (const ShownText& text : before) {
    if (!text.widget) continue;
    const QFont font = text.widget->font();
    EXPECT_NEAR(font.pixelSize(), text.pixelSize * typography.textScale, 1.0)
        << where << ": " << text.name;
    EXPECT_EQ(font.weight(), AppTheme::fontWeightFor(text.weight, typography.weight))
        << where << ": " << text.name;
  }
}

TEST_F(MessagesPageWindowTest, EveryTextFollowsALiveChangeOfTheFontSettings) {
  openCentre();
  const Typography standard{};
  const Typography largest{DesktopFontFamily::system, DesktopFontWeight::bold,
                           infoOf(DesktopFontScale::extraLarge).factor};
  const auto check = [&](QWidget* page, const std::string& where) {
    const std::vector<ShownText> before = shownTexts(page);
    ASSERT_GE(before.size(), 4u) << where;
    theme->setTypography(largest);
    QCoreApplication::processEvents();
    expectTextsFollow(before, largest, where + " made larger and bold");
    theme->setTypography(standard);
    QCoreApplication::processEvents();
    expectTextsFollow(before, standard, where + " back to standard");
  };
  check(centre, "the centre");
  for (const int tab : {kCommentTab, kFeedbackTab, kSystemTab, kUpdateTab}) {
    NotificationDetailScreen* detail = openDetail(tab);
    ASSERT_NE(detail, nullptr) << tab;
    check(detail, "the detail page of tab " + std::to_string(tab));
    closeDetail();
  }
}

// ---- Long service texts ----

// What a detail page's layout comes to: the window's and the page's minimum
// widths and where the page's parts stand.
struct DetailLayout {
  int windowMinimumWidth = 0;
  int pageMinimumWidth = 0;
  std::map<std::string, QRect> parts;

  bool operator==(const DetailLayout&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DetailLayout& layout) {
  out << "window " << layout.windowMinimumWidth << ", page " << layout.pageMinimumWidth;
  for (const auto& [name, rect] : layout.parts) {
    out << ", " << name << " x " << rect.x() << " w " << rect.width();
  }
  return out;
}

// The scroll areas under `page` whose content is wider than their view.
QStringList overflowingScrollAreas(QWidget* page) {
  QStringList found;
  for (auto* area : page->findChildren<QScrollArea*>()) {
    QWidget* content = area->widget();
    if (!content || !area->isVisible() || content->width() <= area->viewport()->width()) continue;
    found << area->objectName() + QStringLiteral(": ") +
                 testing::widgetsWiderThan(content, area->viewport()->width()).join(QStringLiteral(", "));
  }
  return found;
}

class MessagesLongTextTest : public MessagesPageWindowTest {
 protected:
  // The detail page of each tab's first card, as laid out in the window at its
  // minimum size; the horizontal place of each part (the heights follow the
  // texts' lines).
  std::map<int, DetailLayout> detailLayouts() {
    std::map<int, DetailLayout> layouts;
    for (const int tab : {kCommentTab, kFeedbackTab, kSystemTab, kUpdateTab}) {
      NotificationDetailScreen* detail = openDetail(tab);
      EXPECT_NE(detail, nullptr) << tab;
      if (!detail) continue;
      EXPECT_LE(detail->minimumSizeHint().width(), window->width())
          << "tab " << tab << " is made wide by:\n"
          << testing::widgetsWiderThan(detail, window->width()).join(QLatin1Char('\n')).toStdString();
      const QStringList overflowing = overflowingScrollAreas(detail);
      EXPECT_TRUE(overflowing.isEmpty()) << "tab " << tab << ":\n"
                                         << overflowing.join(QLatin1Char('\n')).toStdString();
      DetailLayout layout;
      layout.windowMinimumWidth = window->minimumSizeHint().width();
      layout.pageMinimumWidth = detail->minimumSizeHint().width();
      for (const char* name :
           {"notificationDetailTitle", "notificationDetailContent", "notificationDetailContentBox",
            "notificationDetailTime", "notificationFeedbackSummary", "notificationFeedbackType",
            "notificationMyFeedbackText", "notificationOfficialReplyText", "notificationReplyComment",
            "notificationOpenVideo", "notificationOpenUpdate"}) {
        QWidget* part = detail->findChild<QWidget*>(QString::fromLatin1(name));
        if (!part || !part->isVisible()) continue;
        const QRect placed(part->mapTo(detail, QPoint()), part->size());
        layout.parts[name] = QRect(placed.x(), 0, placed.width(), 1);
      }
      layouts[tab] = layout;
      if (auto* content = detail->findChild<QTextEdit*>(QStringLiteral("notificationDetailContent"))) {
        contents[tab] = content->toPlainText();
      }
      closeDetail();
    }
    return layouts;
  }

  std::map<int, QString> contents;  // the content each detail page showed
};

TEST_F(MessagesLongTextTest, DetailPagesKeepTheirLayoutWithLongTexts) {
  const Json demo = demoDocument();
  serveCatalogue(demo);
  openCentre();
  const std::map<int, DetailLayout> expected = detailLayouts();
  ASSERT_EQ(expected.size(), 4u);
  ASSERT_TRUE(expected.at(kFeedbackTab).parts.count("notificationFeedbackType"));
  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const testing::LongServiceText& text : testing::longServiceTexts()) {
    SCOPED_TRACE(text.name);
    serveCatalogue(testing::withLongServiceTexts(demo, text.text));
    openCentre();
    const std::map<int, DetailLayout> layouts = detailLayouts();
    for (const auto& [tab, layout] : expected) {
      EXPECT_EQ(layouts.count(tab) ? layouts.at(tab) : DetailLayout{}, layout) << "tab " << tab;
    }
    // The content is shown whole, as plain text.
    EXPECT_EQ(contents[kSystemTab], text.text);
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace vorn
