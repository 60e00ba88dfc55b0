// The page of each navigation index. Pages that do not exist yet are
// placeholders showing their name and key; each is replaced here by its page.

#include "app/features/browse/browse_services.h"
#include "app/features/browse/discover_screen.h"
#include "app/features/library/favorites_screen.h"
#include "app/features/library/history_screen.h"
#include "app/features/home/home_screen.h"
#include "app/features/library/library_services.h"
#include "app/features/live/live_screen.h"
#include "app/features/shell/main_screen.h"
#include "app/features/messages/notification_screen.h"
#include "app/features/shell/page_placeholder.h"
#include "app/features/account/profile_screen.h"
#include "app/features/browse/ranking_page.h"
#include "app/features/browse/schedule_screen.h"
#include "app/features/search/search_results_view.h"
#include "app/app_context.h"
#include "platform/core/json.h"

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
      return new ScheduleScreen(videoOpener(inputs), browseServicesOf(*inputs.context, theme),
                                parent);
    case 4:
      return LiveScreen::forWindow(*inputs.context, theme, parent);
    case 5: {
      const Json none = Json::array();
      auto* favorites = new FavoritesScreen(
          videoOpener(inputs), inputs.initialFavorites ? *inputs.initialFavorites : none,
          libraryServicesOf(*inputs.context, theme), parent);
      if (inputs.showMessage) {
        QObject::connect(favorites, &FavoritesScreen::snackBarRequested, favorites,
                         inputs.showMessage);
      }
      return favorites;
    }
    case 6: {
      auto* history =
          new HistoryScreen(videoOpener(inputs), libraryServicesOf(*inputs.context, theme), parent);
      if (inputs.showMessage) {
        QObject::connect(history, &HistoryScreen::snackBarRequested, history, inputs.showMessage);
      }
      return history;
    }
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
      return new NotificationScreen(NotificationScreenServices::forWindow(*inputs.context, theme),
                                    inputs.openVideo, inputs.openLogin, parent);
    default:
      return new PagePlaceholder(QString(), inputs.key, theme, parent);
  }
}

// The search results over the pages, one view per query.
QWidget* MainScreen::createSearchResults(const QString& query, QWidget* parent) {
  SearchResultsInputs inputs;
  inputs.query = query;
  inputs.searchHistory = searchHistory_;
  inputs.hotKeywords = hotKeywords_;
  inputs.onClearHistory = [this] {
    context_.forget(clearSearchHistory(), QStringLiteral("clear search history"));
  };
  inputs.onSearch = [this](const QString& text) { onSearch(text); };
  inputs.onOpenVideo = [this](Json video) {
    context_.forget(navigateToDetail(std::move(video)), QStringLiteral("open video"));
  };
  SearchResultsServices services;
  services.api = &context_.api();
  services.theme = &theme_;
  services.images = &context_.images();
  services.searchToken = &context_.searchToken();
  return new SearchResultsView(std::move(inputs), std::move(services), parent);
}

}  // namespace vorn
