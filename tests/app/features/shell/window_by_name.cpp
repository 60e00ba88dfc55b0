#include "app/features/shell/window_by_name.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <optional>

#include "app/features/shell/shell_windows_fixture.h"
#include "app/ui/window_keys.h"
#include "support/wait_limit.h"

namespace vorn::testing {

void clickShownIn(const QWidget* window, const char* name) {
  QWidget* widget = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (widget = shownIn(window, name)) != nullptr; }, testing::kWaitLimitMs))
      << name;
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void pressIn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != window) target = window;
  QTest::keyClick(target, key, modifiers);
}

// The control drawn with the keys and without them (handed to its window's holder), then
// given them back as Tab gave them. Nothing for the holder itself (the player's picture).
static std::optional<bool> drawnOtherwiseWithTheKeys(QWidget* control) {
  const QImage with = control->grab().toImage();
  WindowKeys::giveBack(control);
  QCoreApplication::processEvents();
  if (control->hasFocus()) return std::nullopt;
  const QImage without = control->grab().toImage();
  control->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  return with != without;
}

QList<TabStop> tabThrough(QWidget* window, int steps) {
  QList<TabStop> stops;
  QWidget* first = nullptr;
  for (int step = 0; step < steps; ++step) {
    pressIn(window, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QWidget* control = QApplication::focusWidget();
    if (!control || control->window() != window || control == first) break;
    if (!first) first = control;
    const QString name = control->objectName().isEmpty()
                             ? QString::fromLatin1(control->metaObject()->className())
                             : control->objectName();
    if (const std::optional<bool> marked = drawnOtherwiseWithTheKeys(control)) {
      stops.append({name, *marked});
    }
    if (QApplication::focusWidget() != control) break;
  }
  return stops;
}

QStringList unmarked(const QList<TabStop>& stops) {
  QStringList names;
  for (const TabStop& stop : stops) {
    if (!stop.marked) names.append(stop.name);
  }
  return names;
}

QStringList namesOf(const QList<TabStop>& stops) {
  QStringList names;
  for (const TabStop& stop : stops) names.append(stop.name);
  return names;
}

bool activated(QWidget* window) {
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

}  // namespace vorn::testing
