// The main window's widget as the content of the host's native window, made
// by the host as the program makes it: a place mapped to the screen is where
// the system shows it, so a drop-down list opens right under its box.
#include <gtest/gtest.h>
#include <windows.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "host_window.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_controller.h"
#include "qt/qt_engine_view.h"
#include "windows_test_support.h"

namespace vorn::host {
namespace {

// What the application's start-up asks of its main window before the host
// has taken it in: a size, the middle of the screen, no title bar.
void sizedAndCentred(platform::Engine* engine, int, const char* const*) {
  platform::WindowController* window = engine->windowController();
  window->setSize(QSize(1000, 700));
  window->center();
  window->setTitleBarHidden(true);
}

// The system's place of a point of a widget of the main window: through the
// native window that shows the widget.
POINT onScreen(QWidget* widget, const QPoint& point) {
  QWidget* main = widget->window();
  const QPoint inMain = widget->mapTo(main, point);
  POINT place{inMain.x(), inMain.y()};
  ClientToScreen(reinterpret_cast<HWND>(main->winId()), &place);
  return place;
}

// Runs the event loop until `done` holds (at most a few seconds).
bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer limit;
  limit.start();
  while (!done()) {
    if (limit.elapsed() > 5000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

QPoint clientOrigin(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return QPoint(origin.x, origin.y);
}

TEST(EmbeddedMainWindow, ItSitsWhereTheHostShowsItAndADropDownListOpensUnderItsBox) {
  test::testApplication();
  EngineProject project;
  project.entry = &sizedAndCentred;
  HostWindow host(project, &CreateQtEngineView);
  ASSERT_TRUE(host.CreateNativeWindow(L"澜屿视频", POINT{10, 10}, SIZE{800, 600}));
  host.ShowNativeWindow();
  auto* main = QWidget::find(reinterpret_cast<WId>(host.View()->ViewWindow()));
  ASSERT_NE(main, nullptr);
  auto* box = new QComboBox(main);
  // The application's sheet drops a plain list, a window of its own placed from the box.
  box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  box->addItems({QStringLiteral("全部类型"), QStringLiteral("电影"), QStringLiteral("电视剧")});
  box->setGeometry(240, 160, 140, 30);
  box->show();
  ASSERT_TRUE(waitFor([&] { return box->isVisible() && IsWindowVisible(host.NativeHandle()); }));

  // The window moves, grows in place, then moves without changing its size: the frame's
  // operations act on the host's window, which takes the widget along.
  auto* engine = main->findChild<platform::Engine*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(engine, nullptr);
  for (const QRect& bounds :
       {QRect(300, 200, 900, 650), QRect(300, 200, 1000, 700), QRect(260, 140, 1000, 700)}) {
    engine->windowController()->setBounds(bounds);
    ASSERT_TRUE(waitFor([&] {
      return clientOrigin(host.NativeHandle()) == bounds.topLeft() && main->size() == bounds.size();
    }));
  }
  // The widget fills the host's window, as a child window both for the system and for Qt.
  const auto view = reinterpret_cast<HWND>(main->winId());
  EXPECT_EQ(clientOrigin(view), QPoint(260, 140));
  EXPECT_EQ(GetParent(view), host.NativeHandle());
  EXPECT_EQ(main->pos(), QPoint(0, 0));
  EXPECT_EQ(main->windowHandle()->position(), QPoint(0, 0));

  const POINT origin = onScreen(main, QPoint(0, 0));
  EXPECT_EQ(main->mapToGlobal(QPoint(0, 0)), QPoint(origin.x, origin.y));

  box->showPopup();
  QWidget* list = box->view()->window();
  ASSERT_TRUE(waitFor([&] { return list->isVisible(); }));
  const POINT underBox = onScreen(box, QPoint(0, box->height()));
  const QRect shown = list->frameGeometry();
  EXPECT_LE(std::abs(shown.left() - underBox.x), 2) << shown.left() << " for " << underBox.x;
  EXPECT_LE(std::abs(shown.top() - underBox.y), 2) << shown.top() << " for " << underBox.y;
  box->hidePopup();
  host.DestroyNativeWindow();
}

}  // namespace
}  // namespace vorn::host
