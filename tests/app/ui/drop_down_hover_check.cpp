#include "app/ui/drop_down_hover_check.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QTest>

#include "app/drawn_colours.h"

namespace vorn::testing {
namespace {

QColor topBorder(QComboBox* box) {
  return QColor(box->grab().toImage().pixel(box->width() / 2, 0));
}

bool near(const QColor& a, const QColor& b) { return colourGap(a, b) < 20; }

}  // namespace

void expectHoverFollowsThePointerAfterEscape(QWidget* window, QComboBox* box, QComboBox* other,
                                             const QColor& hoverBorder) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QColor idle = topBorder(other);
  ASSERT_GT(colourGap(idle, hoverBorder), 60);

  for (const bool leaves : {true, false}) {
    SCOPED_TRACE(leaves ? "the pointer left the box" : "the pointer stayed on the box");
    // Where the pointer is when the list closes: the system's own record of it.
    QCursor::setPos(leaves
                        ? window->mapToGlobal(QPoint(window->width() - 10, window->height() - 10))
                        : box->mapToGlobal(box->rect().center()));
    // The move onto the box, through its window as the platform delivers it.
    QTest::mouseMove(window->windowHandle(), box->mapTo(window, box->rect().center()));
    ASSERT_TRUE(box->underMouse());
    ASSERT_TRUE(near(topBorder(box), hoverBorder));
    box->showPopup();
    QWidget* list = box->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible() && list->windowHandle(); }));
    QTest::mouseMove(list->windowHandle(), list->rect().center());
    QTest::keyClick(box->view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(box->underMouse(), !leaves);
    EXPECT_TRUE(near(topBorder(box), leaves ? idle : hoverBorder))
        << topBorder(box).name().toStdString();
    EXPECT_TRUE(near(topBorder(other), idle)) << topBorder(other).name().toStdString();
  }
}

}  // namespace vorn::testing
