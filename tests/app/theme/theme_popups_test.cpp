// Pop-ups of a window in the dark theme: a field's context menu takes the
// theme's colours.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"

namespace vorn {
namespace {

bool nearlyWhite(const QColor& colour) {
  return colour.red() > 200 && colour.green() > 200 && colour.blue() > 200;
}

class ThemePopupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    theme.setMode(ThemeMode::dark);
    window.resize(600, 400);
    auto* column = new QVBoxLayout(&window);
    auto* filters = new QWidget;
    filters->setObjectName(QStringLiteral("searchFilters"));
    auto* row = new QVBoxLayout(filters);
    combo = new QComboBox;
    combo->addItems({QStringLiteral("全部"), QStringLiteral("电影"), QStringLiteral("剧集")});
    row->addWidget(combo);
    column->addWidget(filters);
    field = new QLineEdit;
    column->addWidget(field);
    AppTheme::applyToWindow(&window, theme.theme());
    window.show();
    QCoreApplication::processEvents();
  }

  ThemeController theme;
  QWidget window;
  QComboBox* combo = nullptr;
  QLineEdit* field = nullptr;
};

TEST_F(ThemePopupsTest, AFieldsContextMenuIsDark) {
  std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
  menu->ensurePolished();
  menu->adjustSize();
  const QImage image = menu->grab().toImage();
  const QColor found = image.pixelColor(3, image.height() / 2);
  EXPECT_FALSE(nearlyWhite(found)) << found.name().toStdString();
}

}  // namespace
}  // namespace vorn
