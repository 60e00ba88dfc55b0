// The page of each navigation index. Pages that do not exist yet are
// placeholders showing their name and key; each is replaced here by its page.

#include "app/screens/browse_services.h"
#include "app/screens/discover_screen.h"
#include "app/screens/home_screen.h"
#include "app/screens/main_screen.h"
#include "app/screens/page_placeholder.h"
#include "app/screens/profile/profile_screen.h"
#include "app/screens/ranking_page.h"

namespace vorn {

namespace {

std::function<void(const Json&)> videoOpener(const PageInputs& inputs) {
  return [open = inputs.openVideo](const Json& video) {
    if (open) open(video);
  };
}

}  // namespace

QWidget* MainScreen::createDefaultPage(const PageInputs& inputs, QWidget* parent) {
  const ThemeController& theme = *inputs.theme;
  switch (inputs.index) {
    case 0: {
      HomeScreen::Inputs home;
      home.onOpenVideo = videoOpener(inputs);
      home.startupReady = inputs.startupReady;
      home.onInitialLoadComplete = inputs.onInitialLoadComplete;
      return new HomeScreen(std::move(home), browseServicesOf(*inputs.context, theme),
                            BannerMedia::standard(), parent);
    }
    case 1: {
      auto* discover =
          new DiscoverScreen(videoOpener(inputs), browseServicesOf(*inputs.context, theme), parent);
      if (inputs.showMessage) {
        QObject::connect(discover, &DiscoverScreen::snackBarRequested, discover,
                         inputs.showMessage);
      }
      return discover;
    }
    case 2:
      return new RankingPage(videoOpener(inputs), browseServicesOf(*inputs.context, theme), parent);
    case 3:
      return new PagePlaceholder(QStringLiteral("排期表"), inputs.key, theme, parent);
    case 4:
      return new PagePlaceholder(QStringLiteral("直播"), inputs.key, theme, parent);
    case 5:
      return new PagePlaceholder(QStringLiteral("收藏"), inputs.key, theme, parent);
    case 6:
      return new PagePlaceholder(QStringLiteral("历史"), inputs.key, theme, parent);
    case 7: {
      ProfileScreenInputs profile;
      profile.appName = inputs.appName;
      profile.onOpenLogin = inputs.openLogin;
      profile.onOpenHistory = inputs.openHistory;
      profile.onOpenFavorites = inputs.openFavorites;
      return new ProfileScreen(std::move(profile),
                               profileServicesOf(*inputs.context, theme, inputs.showMessage), parent);
    }
    case 8: {
      ProfileScreenInputs settings;
      settings.appName = inputs.appName;
      settings.settingsMode = true;
      settings.onOpenLogin = inputs.openLogin;
      settings.onOpenAppearance = inputs.openAppearance;
      settings.onClearCache = inputs.clearCache;
      ProfileScreenServices services = profileServicesOf(*inputs.context, theme, inputs.showMessage);
      services.hideMessage = inputs.hideMessage;
      return new ProfileScreen(std::move(settings), std::move(services), parent);
    }
    case 9:
      return new PagePlaceholder(QStringLiteral("消息"), inputs.key, theme, parent);
    default:
      return new PagePlaceholder(QString(), inputs.key, theme, parent);
  }
}

// The search results over the pages, one view per query.
QWidget* MainScreen::createSearchResults(const QString& query, QWidget* parent) {
  return new PagePlaceholder(QStringLiteral("搜索结果"), QStringLiteral("search_") + query,
                             theme_, parent);
}

}  // namespace vorn
