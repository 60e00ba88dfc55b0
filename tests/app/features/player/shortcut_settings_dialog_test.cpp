// The key drop-downs of "播放器快捷键".
#include "app/features/player/shortcut_settings_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "app/theme/player_dialog_colors.h"
#include "app/ui/drop_down_hover_check.h"

namespace vorn {
namespace {

// A key's box closed with Escape after the pointer went on over its list, as
// Windows delivers it (the box hears of no leave): it keeps the accent border
// of a box under the pointer only while the pointer is on it.
TEST(ShortcutSettingsDialogTest, AKeyBoxClosedWithEscapeLooksActiveOnlyUnderThePointer) {
  ShortcutSettingsDialog dialog(
      nullptr, [] { return defaultPlayerShortcuts(); }, [](const QString&, const QString&) {},
      [] {});
  dialog.show();
  const PlayerShortcutMap shortcuts = defaultPlayerShortcuts();
  ASSERT_GE(shortcuts.size(), 2u);
  QComboBox* first = dialog.keyChoice(shortcuts[0].first);
  QComboBox* second = dialog.keyChoice(shortcuts[1].first);
  ASSERT_TRUE(first && second);
  testing::expectHoverFollowsThePointerAfterEscape(&dialog, first, second,
                                                   QColor::fromRgba(player_dialog_colors::kAccent));
}

}  // namespace
}  // namespace vorn
