// The main window's image cache as its pages use it: a picture is fetched
// once per address, and every box it is shown in is drawn from what the cache
// keeps, so a resized window or a second size of a poster asks the service
// for nothing.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "app/app_context.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/main_screen.h"
#include "app/features/shell/zelk_desktop_app.h"
#include "app/services/cache/network_image_cache.h"
#include "app/ui/laid_out_network_image.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::waitUntil;

class WindowImageCacheTest : public testing::CatalogueShellFixture {
 protected:
  int pictureRequests() const {
    int count = 0;
    for (const testing::RecordedRequest& request : service.requests()) {
      count += request.path.startsWith(QStringLiteral("/posters/")) ? 1 : 0;
    }
    return count;
  }

  // The pictures of `page` that follow layout and can be seen.
  static QList<LaidOutNetworkImage*> shownPictures(QWidget* page) {
    QList<LaidOutNetworkImage*> shown;
    for (LaidOutNetworkImage* picture : page->findChildren<LaidOutNetworkImage*>()) {
      if (picture->owner().isVisible() && !picture->url().isEmpty()) shown << picture;
    }
    return shown;
  }

  // Every shown picture holds the image drawn for its box as it is now.
  static bool allDrawnForTheirBoxes(QWidget* page) {
    const QList<LaidOutNetworkImage*> shown = shownPictures(page);
    return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [](LaidOutNetworkImage* picture) {
      return picture->showsCurrentBox();
    });
  }
};

TEST_F(WindowImageCacheTest, AResizedPageAndASecondSizeOfAPosterFetchNothingAgain) {
  const int main = openMainWindow();
  auto* screen = qobject_cast<MainScreen*>(rootOf(main)->homePage());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }, 20000));
  QWidget* home = screen->page(0);
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(waitUntil([&] { return allDrawnForTheirBoxes(home); }, 20000));
  NetworkImageCache& images = contextOf(main)->images();
  const int fetched = pictureRequests();
  ASSERT_GT(fetched, 0);

  // Every shown picture's box changes with the window (the banner's slide follows
  // both its width and its height).
  std::map<LaidOutNetworkImage*, QSize> before;
  for (LaidOutNetworkImage* picture : shownPictures(home)) before[picture] = picture->askedPixels();
  QWidget* window = screen->window();
  window->resize(window->width() - 240, window->height() - 120);
  ASSERT_TRUE(waitUntil(
      [&] {
        if (!allDrawnForTheirBoxes(home)) return false;
        for (LaidOutNetworkImage* picture : shownPictures(home)) {
          const auto it = before.find(picture);
          if (it != before.end() && it->second != picture->askedPixels()) return true;
        }
        return false;
      },
      20000));
  EXPECT_EQ(pictureRequests(), fetched) << "drawn again from the kept pictures";

  // One picture at a size no page shows it at.
  const QString url = shownPictures(home).front()->url();
  const QImage other = testing::expectValue(images.load(url, QSize(37, 53)));
  EXPECT_EQ(other.size(), QSize(37, 53));
  EXPECT_EQ(pictureRequests(), fetched);
  EXPECT_LE(images.cachedBytes(), NetworkImageCache::kDefaultBudgetBytes);
}

}  // namespace
}  // namespace vorn
