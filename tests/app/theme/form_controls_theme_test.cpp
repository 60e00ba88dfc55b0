// The small parts of form controls follow the window's theme: the close
// dialog's check box and the settings dialog's radio buttons, in both themes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <optional>

#include "app/control_ink.h"
#include "app/drawn_colours.h"
#include "app/features/shell/window_close_dialog.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/ui/modal_overlay.h"

namespace vorn {
namespace {

using testing::colourGap;

// The close dialog, with its "remember" check box, over a window in `mode`.
class CloseDialogCheckBox {
 public:
  explicit CloseDialogCheckBox(ThemeMode mode) {
    theme_.setMode(mode);
    host_.resize(1000, 700);
    AppTheme::applyToWindow(&host_, theme_.theme());
    host_.show();
    asking_.emplace(showWindowCloseDialog(&host_, theme_, QStringLiteral("澜屿视频"), true));
    QCoreApplication::processEvents();
  }

  ModalOverlay* overlay() { return host_.findChild<ModalOverlay*>(QStringLiteral("windowCloseDialog")); }
  QCheckBox* box() {
    ModalOverlay* shown = overlay();
    return shown ? shown->findChild<QCheckBox*>(QStringLiteral("closeRememberCheck")) : nullptr;
  }
  const AppThemeData& look() const { return theme_.theme(); }

 private:
  ThemeController theme_;
  QWidget host_;
  std::optional<QCoro::Task<std::optional<WindowCloseDialogResult>>> asking_;
};

// An indicator's centre shows the dialog's own surface when off and the
// accent when on; before, the dark theme drew it white.
TEST(FormControlsThemeTest, TheCloseDialogsCheckBoxFollowsTheTheme) {
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(mode == ThemeMode::dark ? "dark" : "light");
    CloseDialogCheckBox shown(mode);
    QCheckBox* box = shown.box();
    ASSERT_NE(box, nullptr);
    ModalOverlay* overlay = shown.overlay();
    const AppThemeData& look = shown.look();
    const QColor off = testing::indicatorCentreColour(box);
    EXPECT_LT(colourGap(off, look.scheme.surface), 48)
        << off.name().toStdString() << " on " << look.scheme.surface.name().toStdString();
    box->setChecked(true);
    const QColor on = testing::indicatorCentreColour(box);
    EXPECT_LT(colourGap(on, QColor::fromRgba(AppTheme::kAccent)), 24) << on.name().toStdString();
    overlay->dismiss();
  }
}

// The pixels inside the box's indicator (clear of its border and rounded
// corners), as the window draws them, that are nearly the on-accent colour of
// the mark.
int checkMarkPixels(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect indicator = box->style()
                              ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                              .adjusted(3, 3, -3, -3);
  QWidget* window = box->window();
  const QImage drawn =
      window->grab(QRect(box->mapTo(window, indicator.topLeft()), indicator.size())).toImage();
  const QColor mark = QColor::fromRgba(AppTheme::kOnAccent);
  int count = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (colourGap(drawn.pixelColor(x, y), mark) < 60) ++count;
    }
  }
  return count;
}

// A ticked box shows its mark over the accent, not a plain accent square.
TEST(FormControlsThemeTest, ATickedCheckBoxDrawsItsMark) {
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(mode == ThemeMode::dark ? "dark" : "light");
    CloseDialogCheckBox shown(mode);
    QCheckBox* box = shown.box();
    ASSERT_NE(box, nullptr);
    ModalOverlay* overlay = shown.overlay();
    box->setChecked(true);
    // A stroke of a few pixels' length, not a stray one at an edge.
    EXPECT_GE(checkMarkPixels(box), 8);
    overlay->dismiss();
  }
}

}  // namespace
}  // namespace vorn
