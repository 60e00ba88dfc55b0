#include "app/features/shell/window_by_name.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/features/shell/shell_windows_fixture.h"

namespace vorn::testing {

void clickShownIn(const QWidget* window, const char* name) {
  QWidget* widget = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (widget = shownIn(window, name)) != nullptr; }, 5000))
      << name;
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void pressIn(QWidget* window, Qt::Key key) {
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != window) target = window;
  QTest::keyClick(target, key);
}

bool activated(QWidget* window) {
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

}  // namespace vorn::testing
