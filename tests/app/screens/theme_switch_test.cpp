// A theme switch reaches every widget of the main window: after the pages
// were built in one theme and the window switched to the other, no widget's
// own style sheet or palette still names a colour only the old theme uses.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPalette>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <set>

#include "app/screens/main_screen.h"
#include "app/screens/shell_windows_fixture.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"
#include "support/key_exchange_peer.h"
#include "support/sealed_transport_peer.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::waitUntil;
using ColourSet = std::set<QRgb>;

void addColour(ColourSet& set, const QColor& colour) {
  if (colour.isValid()) set.insert(colour.rgb() & 0xFFFFFF);
}

void addTextStyles(ColourSet& set, const AppThemeData& theme) {
  const TextTheme& t = theme.text;
  for (const TextStyle* style :
       {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge, &t.headlineMedium,
        &t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall, &t.bodyLarge, &t.bodyMedium,
        &t.bodySmall, &t.labelLarge, &t.labelMedium, &t.labelSmall, &theme.appBarTitle,
        &theme.dialogTitle, &theme.dialogContent, &theme.inputHint}) {
    addColour(set, style->color);
  }
}

// Every colour a theme is made of (without alpha).
ColourSet coloursOf(const AppThemeData& theme) {
  ColourSet set;
  const ThemePalette& p = theme.palette;
  for (const QColor* c : {&p.background, &p.border, &p.card, &p.divider, &p.sidebarBackground,
                          &p.selectedNavBackground, &p.surface, &p.surfaceVariant, &p.textHint,
                          &p.textPrimary, &p.textSecondary}) {
    addColour(set, *c);
  }
  const DesktopThemeColors& d = theme.colors;
  for (const QColor* c : {&d.sidebarBackground, &d.selectedNavBackground, &d.textPrimary,
                          &d.textSecondary, &d.textHint, &d.borderColor, &d.dividerColor,
                          &d.surfaceVariant}) {
    addColour(set, *c);
  }
  const ColorScheme& s = theme.scheme;
  for (const QColor* c :
       {&s.primary, &s.onPrimary, &s.primaryContainer, &s.onPrimaryContainer, &s.secondary,
        &s.onSecondary, &s.secondaryContainer, &s.onSecondaryContainer, &s.tertiary, &s.onTertiary,
        &s.tertiaryContainer, &s.onTertiaryContainer, &s.error, &s.onError, &s.errorContainer,
        &s.onErrorContainer, &s.surface, &s.onSurface, &s.surfaceVariant, &s.onSurfaceVariant,
        &s.surfaceContainerLowest, &s.surfaceContainerLow, &s.surfaceContainer,
        &s.surfaceContainerHigh, &s.surfaceContainerHighest, &s.surfaceDim, &s.surfaceBright,
        &s.outline, &s.outlineVariant, &s.shadow, &s.scrim, &s.inverseSurface, &s.onInverseSurface,
        &s.inversePrimary, &s.surfaceTint}) {
    addColour(set, *c);
  }
  addTextStyles(set, theme);
  for (QRgb shared : {AppTheme::kAccent, AppTheme::kAccentViolet, AppTheme::kError, AppTheme::kOnAccent}) {
    addColour(set, QColor::fromRgba(shared));
  }
  return set;
}

ColourSet coloursInStyleSheet(const QString& sheet);

// The colours of `from` that `to` uses nowhere, neither in its colours nor in the
// window's palette and style sheet it makes.
ColourSet coloursOnlyIn(const AppThemeData& from, const AppThemeData& to) {
  ColourSet only = coloursOf(from);
  for (QRgb colour : coloursOf(to)) only.erase(colour);
  for (QRgb colour : coloursInStyleSheet(AppTheme::styleSheet(to))) only.erase(colour);
  const QPalette palette = AppTheme::qtPalette(to);
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      only.erase(palette.color(static_cast<QPalette::ColorGroup>(group),
                               static_cast<QPalette::ColorRole>(role)).rgb() & 0xFFFFFF);
    }
  }
  return only;
}

// The colours a style sheet names: #rgb, #rrggbb, #aarrggbb, rgb(…) and rgba(…).
ColourSet coloursInStyleSheet(const QString& sheet) {
  ColourSet found;
  static const QRegularExpression hex(QStringLiteral("#([0-9a-fA-F]{8}|[0-9a-fA-F]{6})\\b"));
  for (auto it = hex.globalMatch(sheet); it.hasNext();) {
    const QString digits = it.next().captured(1);
    found.insert(digits.right(6).toUInt(nullptr, 16));
  }
  static const QRegularExpression rgb(
      QStringLiteral("rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
  for (auto it = rgb.globalMatch(sheet); it.hasNext();) {
    const auto match = it.next();
    found.insert(qRgb(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()) &
                 0xFFFFFF);
  }
  return found;
}

// The colours of a palette set on the widget itself (one its style sheet sets aside).
ColourSet coloursInOwnPalette(const QWidget* widget) {
  ColourSet found;
  if (!widget->testAttribute(Qt::WA_SetPalette) || !widget->styleSheet().isEmpty()) return found;
  const QPalette& palette = widget->palette();
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto colourRole = static_cast<QPalette::ColorRole>(role);
    if (palette.isBrushSet(QPalette::Active, colourRole)) {
      found.insert(palette.color(QPalette::Active, colourRole).rgb() & 0xFFFFFF);
    }
  }
  return found;
}

QString describe(const QWidget* widget) {
  QString path;
  for (const QWidget* w = widget; w && path.count(QLatin1Char('<')) < 3; w = w->parentWidget()) {
    if (!w->objectName().isEmpty() || w == widget) {
      path += QStringLiteral(" <%1 %2>").arg(QString::fromLatin1(w->metaObject()->className()),
                                             w->objectName());
    }
  }
  return path.trimmed();
}

// Each widget of the window whose own style sheet or palette names one of the colours.
QStringList offenders(QWidget* window, const ColourSet& stale) {
  QStringList found;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    QStringList where;
    for (QRgb colour : coloursInStyleSheet(widget->styleSheet())) {
      if (stale.count(colour)) where << QStringLiteral("sheet %1").arg(QColor(colour).name());
    }
    for (QRgb colour : coloursInOwnPalette(widget)) {
      if (stale.count(colour)) where << QStringLiteral("palette %1").arg(QColor(colour).name());
    }
    if (!where.isEmpty()) found << describe(widget) + QStringLiteral(": ") + where.join(QStringLiteral(", "));
  }
  return found;
}

class ThemeSwitchTest : public testing::ShellWindowsFixture {
 protected:
  void SetUp() override {
    ShellWindowsFixture::SetUp();
    catalogue = testing::ServiceCatalogue::demo(service.baseUrl());
    router = std::make_unique<testing::CatalogueRouter>(*catalogue);
    router->installPlainRoutes(service);
    sealed.setRouter([this](const testing::RecordedRequest& request) { return router->handle(request); });
  }

  MainScreen* mainScreenOf(int id) { return qobject_cast<MainScreen*>(rootOf(id)->homePage()); }

  // Signs in as the demo account, whose history and favourites the pages then show.
  void signIn(int main, MainScreen* screen) {
    const auto tokens = catalogue->accounts().issueTokens(catalogue->accounts().accountByName("demo")->id);
    AuthService& auth = contextOf(main)->auth();
    testing::expectValue(auth.saveTokens(tokens.accessToken, tokens.refreshToken));
    testing::expectValue(screen->loadUserState());
    HistoryEntryFields entry;
    entry.videoId = QStringLiteral("v42");
    entry.title = QStringLiteral("长安三万里");
    entry.episodeTitle = QStringLiteral("正片");
    entry.sourceCode = QStringLiteral("demo");
    entry.positionMs = 3'725'000;
    entry.durationMs = 7'450'000;
    testing::expectValue(contextOf(main)->playbackMemory().addToHistory(entry, auth.currentSession()));
    waitUntil([&] { return screen->isSignedIn(); }, 3000);
  }

  // Shows every sidebar page in turn, each given a moment to load its rows.
  void visitEveryPage(MainScreen* screen) {
    for (int index = 0; index <= MainScreen::kMessagesIndex; ++index) {
      auto* item = screen->findChild<QAbstractButton*>(QStringLiteral("navItem%1").arg(index));
      if (item) item->click();
      else screen->selectNavItem(index);
      QTest::qWait(50);
    }
    screen->selectNavItem(MainScreen::kHomeIndex);
  }

  std::unique_ptr<testing::ServiceCatalogue> catalogue;
  std::unique_ptr<testing::CatalogueRouter> router;
  testing::KeyExchangePeer keys{service};
  testing::SealedTransportPeer sealed{service, keys};
};

TEST_F(ThemeSwitchTest, EveryWidgetLeavesTheOldThemesColoursBehind) {
  struct Case {
    ThemeMode builtIn, switchedTo;
  };
  for (const Case test : {Case{ThemeMode::dark, ThemeMode::light}, Case{ThemeMode::light, ThemeMode::dark}}) {
    const QString name = themeModeText(test.builtIn) + QStringLiteral(" → ") + themeModeText(test.switchedTo);
    const int main = openMainWindow();
    ZelkDesktopApp* root = rootOf(main);
    MainScreen* screen = mainScreenOf(main);
    ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); })) << name.toStdString();
    testing::expectValue(root->setThemeMode(test.builtIn));
    signIn(main, screen);
    visitEveryPage(screen);
    // The pages were shown with their content: the walk below reaches their rows.
    for (const char* shown : {"homeModuleTitle", "rankingTitle", "historyEntry", "scheduleTab0",
                              "notificationCard0", "discoverScreen", "liveScreen", "profileScreen",
                              "favoritesScreen"}) {
      EXPECT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); }, 5000))
          << name.toStdString() << ": " << shown;
    }

    // Switched from the settings dialog, which stays open over the page.
    screen->findChild<QAbstractButton*>(QStringLiteral("settingsTile"))->click();
    QAbstractButton* appearance = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      appearance = screen->findChild<QAbstractButton*>(QStringLiteral("settingsItemAppearance"));
      return appearance && appearance->isVisible();
    }, 3000)) << name.toStdString();
    appearance->click();
    EXPECT_TRUE(waitUntil([&] { return root->window()->findChild<QWidget*>(QStringLiteral("themeSettingsContent")); }, 3000))
        << name.toStdString();
    // And the search results under it.
    screen->onSearch(QStringLiteral("烽火"));
    EXPECT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("searchResultsTitle")); }, 3000))
        << name.toStdString();
    testing::expectValue(root->setThemeMode(test.switchedTo));
    QTest::qWait(50);
    const Typography& typography = root->theme().typography();
    const ColourSet stale = coloursOnlyIn(AppTheme::themeFor(test.builtIn, typography),
                                          AppTheme::themeFor(test.switchedTo, typography));
    const QStringList found = offenders(root->window(), stale);
    EXPECT_TRUE(found.isEmpty()) << name.toStdString() << ", " << found.size() << " widgets:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace vorn
