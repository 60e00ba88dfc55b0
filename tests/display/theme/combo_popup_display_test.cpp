// Drop-down lists on the display in both themes: the shown list, read back
// from the screen, is the theme's list colour from its top edge to its bottom
// edge, with no bar of the application's default palette around it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "app/features/browse/browse_test_support.h"
#include "app/theme/app_theme.h"
#include "app/features/search/search_results_view.h"

namespace vorn::testing {
namespace {

class ComboPopupDisplayTest : public BrowsePageTest {
 protected:
  void SetUp() override {
    BrowsePageTest::SetUp();
    window.resize(1000, 700);
    auto* column = new QVBoxLayout(&window);
    SearchResultsInputs inputs;
    inputs.query = QStringLiteral("国语");
    SearchResultsServices s;
    s.api = main->api.get();
    s.theme = &theme;
    s.images = &images;
    s.searchToken = &searchToken;
    s.currentYear = [] { return 2025; };
    column->addWidget(new SearchResultsView(std::move(inputs), std::move(s)), 1);
    plain = new QComboBox;
    plain->setObjectName(QStringLiteral("plainCombo"));
    plain->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
    plain->setCurrentIndex(1);
    column->addWidget(plain);
    window.show();
  }

  // The list as the screen shows it, and the rows of its current item (drawn
  // in the style's selection colours).
  static QImage shownList(QComboBox* box, std::pair<int, int>* currentRows) {
    box->showPopup();
    QAbstractItemView* view = box->view();
    QWidget* popup = view->window();
    EXPECT_TRUE(waitFor([&] { return popup->isVisible() && popup->windowHandle()->isExposed(); }));
    QTest::qWait(100);  // the window manager-less display paints on the next frames
    const QRect area(popup->mapToGlobal(QPoint()), popup->size());
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage();
    const QRect current = view->visualRect(view->currentIndex());
    const int top = view->viewport()->mapTo(popup, current.topLeft()).y();
    *currentRows = {top, top + current.height() - 1};
    box->hidePopup();
    return image;
  }

  QWidget window;
  std::optional<QString> searchToken;
  QComboBox* plain = nullptr;
};

TEST_F(ComboPopupDisplayTest, EveryRowOfTheShownListIsTheThemesListColour) {
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    theme.setMode(mode);
    AppTheme::applyToWindow(&window, theme.theme());
    const DesktopThemeColors& colors = theme.theme().colors;
    const QList<QColor> allowed = {colors.surfaceVariant, colors.borderColor,
                                   colors.selectedNavBackground,
                                   window.palette().color(QPalette::Highlight)};
    for (const char* name : {"searchTypeFilter", "searchYearFilter", "searchAreaFilter",
                             "searchSortFilter", "plainCombo"}) {
      SCOPED_TRACE(std::string(name) + (mode == ThemeMode::dark ? " dark" : " light"));
      auto* box = window.findChild<QComboBox*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr);
      std::pair<int, int> current;
      const QImage list = shownList(box, &current);
      ASSERT_GT(list.height(), 8);
      // Two columns just inside the left border, clear of item texts, every row.
      for (const int x : {1, 2}) {
        int wrong = 0;
        for (int y = 0; y < list.height() && wrong < 3; ++y) {
          const QColor found = list.pixelColor(x, y);
          if (allowed.contains(found)) continue;
          if (y >= current.first && y <= current.second) continue;
          ++wrong;
          ADD_FAILURE() << "x " << x << " row " << y << " of " << list.height() << ": "
                        << found.name().toStdString();
        }
      }
    }
  }
}

}  // namespace
}  // namespace vorn::testing
