#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

class QString;
class QWidget;

namespace vorn {

class BossKeyService;
class ThemeController;

// The settings tile "老板键": opens the boss-key dialog with the stored
// shortcut (Alt+Q when none), has the host register the new one and stores it
// only when the host accepted it ("老板键已保存"). A refusal by the host
// leaves the old shortcut active and stored, and shows why. Messages go to
// `showMessage`, or to the window of `page` when it is empty; nothing is shown
// once the page is gone.
QCoro::Task<void> showBossKeySettings(QWidget* page, const ThemeController& theme,
                                      BossKeyService& bossKey,
                                      std::function<void(const QString& text)> showMessage = {});

}  // namespace vorn
