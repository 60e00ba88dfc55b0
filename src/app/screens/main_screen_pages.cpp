// The page of each navigation index. Pages that do not exist yet are
// placeholders showing their name and key; each is replaced here by its page.
#include <QTimer>

#include "app/screens/main_screen.h"
#include "app/screens/page_placeholder.h"

namespace vorn {

QWidget* MainScreen::createDefaultPage(const PageInputs& inputs, QWidget* parent) {
  const ThemeController& theme = *inputs.theme;
  switch (inputs.index) {
    case 0: {
      auto* home = new PagePlaceholder(QStringLiteral("首页"), inputs.key, theme, parent);
      // Nothing to load: the first load has ended at once.
      if (inputs.onInitialLoadComplete) QTimer::singleShot(0, home, inputs.onInitialLoadComplete);
      return home;
    }
    case 1:
      return new PagePlaceholder(QStringLiteral("全部分类"), inputs.key, theme, parent);
    case 2:
      return new PagePlaceholder(QStringLiteral("排行榜"), inputs.key, theme, parent);
    case 3:
      return new PagePlaceholder(QStringLiteral("排期表"), inputs.key, theme, parent);
    case 4:
      return new PagePlaceholder(QStringLiteral("直播"), inputs.key, theme, parent);
    case 5:
      return new PagePlaceholder(QStringLiteral("收藏"), inputs.key, theme, parent);
    case 6:
      return new PagePlaceholder(QStringLiteral("历史"), inputs.key, theme, parent);
    case 7:
      return new PagePlaceholder(QStringLiteral("我的"), inputs.key, theme, parent);
    case 8:
      return new PagePlaceholder(QStringLiteral("设置"), inputs.key, theme, parent);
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
