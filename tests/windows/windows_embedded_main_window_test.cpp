// The main window's widget as the content of the host's native window, made
// by the host as the program makes it: a place mapped to the screen is where
// the system shows it, so a drop-down list opens right under its box.
#include <gtest/gtest.h>
#include <windows.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/ui/window_keys.h"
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

// A main window as the application builds it: a root that holds the keys for
// nobody, a search field as the first control and a button after it.
void withASearchField(platform::Engine* engine, int argc, const char* const* argv) {
  sizedAndCentred(engine, argc, argv);
  QWidget* window = engine->window();
  auto* root = new QWidget(window);
  root->setObjectName(QStringLiteral("root"));
  auto* column = new QVBoxLayout(window);
  column->addWidget(root);
  auto* content = new QVBoxLayout(root);
  auto* field = new QLineEdit(root);
  field->setObjectName(QStringLiteral("searchField"));
  content->addWidget(field);
  auto* button = new QPushButton(QStringLiteral("确定"), root);
  button->setObjectName(QStringLiteral("button"));
  content->addWidget(button);
  new WindowKeys(root);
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

// The ways Qt gives the keys of a window that it activates to a control the
// window did not hold them with: the window taking the focus from the host's
// window by Tab (Qt passes it to the first control), and an activation that
// picks the first control.
void enterWithoutAHolder(QWidget* main, QLineEdit* field, const char* way) {
  if (std::string(way) == "tab") {
    QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(main->windowHandle(), &tabIn);
  } else {
    field->setFocus(Qt::ActiveWindowFocusReason);
  }
}

// However the host's window comes back to the front (a restore from the tray,
// the boss key, a click in the task bar, Alt+Tab), the keys of the main window
// go to its holder: the first control (the search field) never gets them, nor
// when Qt passes the window's focus on by itself.
TEST(EmbeddedMainWindow, TheKeysOfAWindowComingBackGoToItsHolderNotTheFirstControl) {
  test::testApplication();
  EngineProject project;
  project.entry = &withASearchField;
  HostWindow host(project, &CreateQtEngineView);
  ASSERT_TRUE(host.CreateNativeWindow(L"澜屿视频", POINT{10, 10}, SIZE{800, 600}));
  host.ShowNativeWindow();
  auto* main = QWidget::find(reinterpret_cast<WId>(host.View()->ViewWindow()));
  ASSERT_NE(main, nullptr);
  auto* engine = main->findChild<platform::Engine*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(engine, nullptr);
  auto* field = main->findChild<QLineEdit*>(QStringLiteral("searchField"));
  auto* root = main->findChild<QWidget*>(QStringLiteral("root"));
  ASSERT_NE(field, nullptr);
  ASSERT_NE(root, nullptr);
  const HWND frame = host.NativeHandle();
  ASSERT_TRUE(waitFor([&] { return IsWindowVisible(frame) && field->isVisible(); }));
  ASSERT_TRUE(waitFor([&] {
    SetForegroundWindow(frame);
    return QApplication::activeWindow() == main;
  }));

  // Another window of the program, which the user switches to and back from.
  QWidget other;
  other.setObjectName(QStringLiteral("otherWindow"));
  other.resize(300, 200);
  const auto state = [&] {
    QWidget* focused = QApplication::focusWidget();
    return std::string("active ") + (QApplication::activeWindow() == main ? "yes" : "no") +
           ", foreground " + (GetForegroundWindow() == frame ? "yes" : "no") + ", iconic " +
           (IsIconic(frame) ? "yes" : "no") + ", keys with " +
           (focused ? focused->objectName().toStdString() : "nobody");
  };
  // Under Wine a minimised window may stay the active one.
  const auto awayAndBack = [&](const std::function<void()>& away,
                               const std::function<void()>& back) {
    away();
    EXPECT_TRUE(waitFor([&] {
      return QApplication::activeWindow() != main || IsIconic(frame) || !IsWindowVisible(frame);
    })) << "away: "
        << state();
    back();
    return waitFor([&] { return QApplication::activeWindow() == main; });
  };
  platform::WindowController* controller = engine->windowController();
  struct Case {
    const char* name;
    std::function<void()> away;
    std::function<void()> back;
  };
  const Case cases[] = {
      {"hidden to the tray, shown and focused", [&] { controller->hide(); },
       [&] {
         controller->show();
         controller->focus();
       }},
      {"minimised, restored and focused", [&] { controller->minimize(); },
       [&] { controller->focus(); }},
      {"another window, then this one brought to the front",
       [&] {
         other.show();
         other.activateWindow();
         SetForegroundWindow(reinterpret_cast<HWND>(other.winId()));
       },
       [&] { SetForegroundWindow(frame); }},
      {"another window, then a click on this one's frame",
       [&] {
         other.show();
         SetForegroundWindow(reinterpret_cast<HWND>(other.winId()));
       },
       [&] {
         SendMessageW(frame, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame), 0);
         SetActiveWindow(frame);
         SetForegroundWindow(frame);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ASSERT_TRUE(awayAndBack(test.away, test.back)) << "back: " << state();
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget* holder = QApplication::focusWidget();
    EXPECT_EQ(holder, root) << (holder ? holder->objectName().toStdString() : "nobody");
    EXPECT_FALSE(field->hasFocus());
    other.hide();
  }
  for (const char* way : {"tab", "activation"}) {
    SCOPED_TRACE(way);
    enterWithoutAHolder(main, field, way);
    QApplication::processEvents();
    QWidget* holder = QApplication::focusWidget();
    EXPECT_EQ(holder, root) << (holder ? holder->objectName().toStdString() : "nobody");
  }
  host.DestroyNativeWindow();
}

}  // namespace
}  // namespace vorn::host
