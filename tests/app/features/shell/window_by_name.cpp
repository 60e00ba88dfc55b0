#include "app/features/shell/window_by_name.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <optional>

#include "app/drawn_colours.h"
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

// Pixels that stand out between two drawings of a control, enough for an outline round it:
// three quarters of its edge, in a colour far from the one drawn there without the keys.
bool differsByAnOutline(const QImage& with, const QImage& without) {
  constexpr int kStandsOut = 96;
  if (with.size() != without.size() || with.isNull()) return false;
  int standingOut = 0;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      if (colourGap(with.pixelColor(x, y), without.pixelColor(x, y)) >= kStandsOut) ++standingOut;
    }
  }
  return standingOut * 4 >= 2 * (with.width() + with.height()) * 3;
}

std::optional<bool> showsItHasTheKeys(QWidget* control) {
  const QImage with = control->grab().toImage();
  WindowKeys::giveBack(control);
  QCoreApplication::processEvents();
  if (control->hasFocus()) return std::nullopt;
  const QImage without = control->grab().toImage();
  control->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  return differsByAnOutline(with, without);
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
    if (const std::optional<bool> marked = showsItHasTheKeys(control)) {
      stops.append({name, *marked});
    }
    if (QApplication::focusWidget() != control) break;
  }
  return stops;
}

QWidget* tabTo(QWidget* window, const char* name, int steps) {
  for (int step = 0; step < steps; ++step) {
    pressIn(window, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QWidget* control = QApplication::focusWidget();
    if (control && control->objectName() == QLatin1String(name)) return control;
  }
  return nullptr;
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
