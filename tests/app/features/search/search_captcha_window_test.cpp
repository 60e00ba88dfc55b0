// The search captcha over the main window's results, driven through the title
// bar's search box against the demo catalogue.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <cmath>

#include "app/features/account/rotate_captcha_dialog.h"
#include "app/features/search/search_results_view.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/main_screen.h"
#include "app/features/shell/zelk_desktop_app.h"
#include "app/theme/theme_metrics.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::waitUntil;

class SearchCaptchaWindowTest : public testing::CatalogueShellFixture {
 protected:
  void storePreferences(const char* json) {
    QFile file(supportDir.filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
  }

  // The pixels inside `card`'s corner squares but clear of its rounded outline
  // (and of the outline's smoothing) that differ from the corner pixel of the
  // same square, as "x,y".
  static QStringList marksBesideRoundedCorners(const QImage& drawn, const QRect& card,
                                               double radius) {
    QStringList marks;
    const int side = static_cast<int>(radius);
    const QPoint corners[] = {card.topLeft(), card.topRight(), card.bottomLeft(),
                              card.bottomRight()};
    for (const QPoint& corner : corners) {
      const int dx = corner.x() == card.left() ? 1 : -1;
      const int dy = corner.y() == card.top() ? 1 : -1;
      const QPointF centre(corner.x() + dx * radius, corner.y() + dy * radius);
      const QColor ground = drawn.pixelColor(corner);
      for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
          const QPoint pixel(corner.x() + dx * i, corner.y() + dy * j);
          const QPointF away = QPointF(pixel) - centre;
          if (std::hypot(away.x(), away.y()) < radius + 2) continue;
          if (drawn.pixelColor(pixel) != ground) {
            marks << QStringLiteral("%1,%2").arg(pixel.x()).arg(pixel.y());
          }
        }
      }
    }
    return marks;
  }

  // Types the query into the title bar's box and presses Enter.
  static void search(QWidget* window, const QString& query) {
    auto* field = window->findChild<QLineEdit*>(QStringLiteral("searchField"));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setText(query);
    QTest::keyClick(field, Qt::Key_Return);
  }
};

// While the captcha is asked the search has not been made: the results page
// under the dialog shows it loading, never "未找到相关视频". With the light
// theme and the largest bold text that line, centred under the card, ran out
// past the card's rounded corner and showed there, dimmed by the barrier, as
// a few diagonal strokes like a resize grip.
TEST_F(SearchCaptchaWindowTest, TheResultsUnderTheCaptchaShowTheSearchLoading) {
  storePreferences(
      R"({"desktop_theme_mode":"light","desktop_font_scale":1.2,"desktop_font_weight":700})");
  const int main = openMainWindow();
  auto* screen = qobject_cast<MainScreen*>(rootOf(main)->homePage());
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  QWidget* window = screen->window();
  // The size the Windows program opens at on a 1920 x 1080 screen.
  window->resize(1536, 1015);
  // The service asks from the second search without a token on.
  catalogue->setSearchCaptchaAfter(1);
  ASSERT_NO_FATAL_FAILURE(search(window, QStringLiteral("Rocket")));
  ASSERT_TRUE(waitUntil([&] {
    auto* view = window->findChild<SearchResultsView*>();
    return view && !view->isLoading() && !view->results().empty();
  }, testing::kWaitLimitMs));
  ASSERT_NO_FATAL_FAILURE(search(window, QStringLiteral("Lantern")));
  RotateCaptchaDialog* captcha = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    captcha = window->findChild<RotateCaptchaDialog*>();
    return captcha && captcha->isVisible();
  }, testing::kWaitLimitMs));
  auto* body = window->findChild<QStackedWidget*>(QStringLiteral("searchResultsBody"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->currentWidget()->objectName(), QStringLiteral("searchResultsLoading"));

  // As drawn: beside the card's rounded corners only the dimmed page shows.
  QWidget* card = captcha->parentWidget();
  const QRect placed(card->mapTo(window, QPoint(0, 0)), card->size());
  const QImage drawn = window->grab().toImage();
  const QStringList marks = marksBesideRoundedCorners(drawn, placed, metrics::kDialogRadius);
  EXPECT_TRUE(marks.isEmpty()) << marks.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
}  // namespace vorn
