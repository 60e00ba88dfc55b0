// A settings card's hover look after a dialog opened from it closes.
#include "app/features/account/profile_widgets.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>

#include "app/drawn_colours.h"
#include "app/theme/theme_controller.h"
#include "app/ui/modal_overlay.h"

namespace vorn {
namespace {

// The dialog took the pointer, and it left the card meanwhile: no leave reaches
// the card when the dialog closes, yet it no longer looks hovered.
TEST(ProfileTileTest, TheHoverLookGoesWhenThePointerLeftWhileADialogWasOpen) {
  ThemeController theme;
  QWidget window;
  window.resize(500, 300);
  auto* tile = new ProfileTile(theme, AppIcon::badge, QStringLiteral("字体设置"),
                               QStringLiteral("标准"), {}, &window);
  tile->setGeometry(20, 20, 360, 90);
  window.show();
  const QPoint onTile = tile->mapToGlobal(QPoint(40, 40));
  QCursor::setPos(onTile);
  QEnterEvent enter(QPointF(40, 40), QPointF(40, 40), QPointF(onTile));
  QCoreApplication::sendEvent(tile, &enter);
  ASSERT_TRUE(tile->isHovered());
  const QColor hoveredFill = testing::buttonFill(tile);

  auto* dialog = new ModalOverlay(&window, theme, true, 300);
  dialog->open();
  QCursor::setPos(window.mapToGlobal(QPoint(480, 280)) + QPoint(1000, 1000));
  dialog->dismiss();
  QCoreApplication::processEvents();

  EXPECT_FALSE(tile->isHovered());
  const QColor fill = testing::buttonFill(tile);
  EXPECT_LE(testing::colourGap(fill, theme.theme().palette.card), 6) << fill.name().toStdString();
  EXPECT_GT(testing::colourGap(fill, hoveredFill), 6);
}

}  // namespace
}  // namespace vorn
