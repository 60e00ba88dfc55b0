// Custom web pages: the list from the service, the sidebar items under
// "自定义", and the selected page's screen over the navigation pages.
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_context.h"
#include "app/features/custom_pages/desktop_custom_page_screen.h"
#include "app/features/shell/main_screen.h"
#include "app/services/api/api_service.h"
#include "app/theme/search_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/features/shell/main_sidebar.h"
#include "app/ui/search_glyphs.h"
#include "app/theme/themed_widget.h"
#include "platform/async/alive_token.h"
#include "platform/core/json.h"
#include "platform/http/http_client.h"

namespace vorn {

namespace {

// What a shown screen was built from; a change rebuilds it.
QString customPageScreenKey(const DesktopCustomPage& page) {
  return page.cacheKey() + QLatin1Char('\n') + page.title + QLatin1Char('\n') +
         (page.allowBrowser ? QLatin1Char('1') : QLatin1Char('0'));
}

QCoro::Task<platform::HttpResponse> requestCustomPages(platform::HttpClient& client) {
  platform::RequestOptions request;
  request.method = QStringLiteral("GET");
  request.path = QStringLiteral("/api/desktop/custom-pages");
  return client.request(std::move(request));
}

}  // namespace

DesktopCustomPageScreen* MainScreen::customPageScreen() const { return customPageScreen_.data(); }

QCoro::Task<void> MainScreen::loadCustomPages() {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token load = customPagesLoads_.next();
  Json body;
  try {
    QCoro::Task<platform::HttpResponse> asking = requestCustomPages(context_.api().httpClient());
    const platform::HttpResponse reply = co_await std::move(asking);
    body = reply.data;
  } catch (...) {
    co_return;  // the sidebar stays as it is
  }
  if (!alive.alive() || !customPagesLoads_.isCurrent(load)) co_return;
  std::optional<std::vector<DesktopCustomPage>> pages = readCustomPages(body);
  if (pages) applyCustomPages(std::move(*pages));
}

void MainScreen::applyCustomPages(std::vector<DesktopCustomPage> pages) {
  const auto findIn = [](const std::vector<DesktopCustomPage>& list, qint64 id) {
    return std::find_if(list.begin(), list.end(),
                        [id](const DesktopCustomPage& page) { return page.id == id; });
  };
  for (const DesktopCustomPage& current : customPages_) {
    const auto next = findIn(pages, current.id);
    if (next == pages.end() || next->url != current.url || next->title != current.title ||
        next->allowBrowser != current.allowBrowser) {
      customPageCache_.erase(current.id);
    }
  }
  const bool itemsChanged = [&] {
    if (pages.size() != customPages_.size()) return true;
    for (std::size_t index = 0; index < pages.size(); ++index) {
      if (pages[index].id != customPages_[index].id ||
          pages[index].title != customPages_[index].title ||
          pages[index].icon != customPages_[index].icon) {
        return true;
      }
    }
    return false;
  }();
  customPages_ = std::move(pages);
  for (auto it = customPageCache_.begin(); it != customPageCache_.end();) {
    it = findIn(customPages_, it->first) == customPages_.end() ? customPageCache_.erase(it)
                                                               : std::next(it);
  }
  if (selectedCustomPage_ && findIn(customPages_, *selectedCustomPage_) == customPages_.end()) {
    selectedCustomPage_.reset();
  }
  if (itemsChanged) rebuildCustomNavItems();
  refreshPages();
}

void MainScreen::selectCustomPage(qint64 id) {
  selectedCustomPage_ = id;
  searchQuery_.reset();
  refreshPages();
}

// The selected page's screen while it is selected, listed and no search is
// set; otherwise a shown screen leaves (its web view with it).
QWidget* MainScreen::customPageSlot() {
  const bool searching = searchQuery_ && !searchQuery_->isEmpty();
  const auto selected =
      selectedCustomPage_ ? std::find_if(customPages_.begin(), customPages_.end(),
                                         [this](const DesktopCustomPage& page) {
                                           return page.id == *selectedCustomPage_;
                                         })
                          : customPages_.end();
  std::optional<DesktopCustomPage> wanted;
  if (selected != customPages_.end()) {
    auto cached = customPageCache_.find(selected->id);
    if (cached == customPageCache_.end()) {
      cached = customPageCache_.emplace(selected->id, *selected).first;
    }
    if (!searching) wanted = cached->second;
  }
  const QString key = wanted ? customPageScreenKey(*wanted) : QString();
  if (customPageScreen_ && (!wanted || key != customPageScreenKey_)) {
    pages_->removeWidget(customPageScreen_);
    customPageScreen_->hide();
    customPageScreen_->deleteLater();
    customPageScreen_ = nullptr;
  }
  if (!wanted) return nullptr;
  if (!customPageScreen_) {
    DesktopCustomPageScreen::Inputs inputs{wanted->title, wanted->url, wanted->allowBrowser};
    DesktopCustomPageScreen::Services services{&theme_, context_.shell().createWebView,
                                               context_.shell().openInBrowser};
    customPageScreen_ = new DesktopCustomPageScreen(std::move(inputs), std::move(services), pages_);
    customPageScreen_->setProperty("customPageKey", wanted->cacheKey());
    customPageScreenKey_ = key;
    pages_->addWidget(customPageScreen_);
  }
  return customPageScreen_;
}

void MainScreen::rebuildCustomNavItems() {
  QWidget* area = sidebar_->customArea();
  // Only a reply rebuilds the items, never a click on one of them.
  const QObjectList children = area->children();
  for (QObject* child : children) {
    if (child->isWidgetType()) delete child;
  }
  customNavItems_.clear();
  area->setVisible(!customPages_.empty());
  if (customPages_.empty()) return;
  auto* heading = new QLabel(QStringLiteral("自定义"), area);
  heading->setObjectName(QStringLiteral("sidebarCustomHeading"));
  heading->setContentsMargins(metrics::kNavItemMarginX + metrics::kNavItemPaddingX,
                              metrics::search::kCustomHeadingTop, 0,
                              metrics::search::kCustomHeadingBottom);
  setThemedFont(heading, theme_, metrics::search::kCustomHeadingSize, 600);
  setThemedLabelColor(heading, theme_, &DesktopThemeColors::textHint);
  area->layout()->addWidget(heading);
  heading->show();
  for (const DesktopCustomPage& page : customPages_) {
    auto* item = new SidebarNavItem(AppIcon::link, page.title, theme_, area);
    item->setObjectName(QStringLiteral("customNavItem%1").arg(page.id));
    const SearchGlyph glyph = customPageGlyph(page.icon);
    item->setIconPainter([glyph](QPainter& painter, const QRectF& box, const QColor& color) {
      paintSearchGlyph(painter, glyph, box, color);
    });
    const qint64 id = page.id;
    connect(item, &QAbstractButton::clicked, this, [this, id] { selectCustomPage(id); });
    area->layout()->addWidget(item);
    item->show();
    customNavItems_.emplace_back(id, item);
  }
  updateCustomNavSelection();
}

void MainScreen::updateCustomNavSelection() {
  for (const auto& [id, item] : customNavItems_) {
    item->setSelected(selectedCustomPage_ && *selectedCustomPage_ == id);
  }
}

}  // namespace vorn
