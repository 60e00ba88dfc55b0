// The main window's image cache as its pages use it: a picture is fetched
// once per address, and every box it is shown in is drawn from what the cache
// keeps, so a resized window or a second size of a poster asks the service
// for nothing.
#include <gtest/gtest.h>

#include <QTest>
#include <map>
#include <string>
#include <vector>
#include <QWidget>

#include "app/app_context.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/main_screen.h"
#include "app/features/shell/zelk_desktop_app.h"
#include "app/services/cache/network_image_cache.h"
#include "app/ui/laid_out_network_image.h"
#include "support/catalogue/poster_renderer.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::waitUntil;

class WindowImageCacheTest : public testing::CatalogueShellFixture {
 protected:
  void SetUp() override {
    CatalogueShellFixture::SetUp();
    const QMap<QString, QByteArray> pictures = testing::PosterRenderer::renderAll(*catalogue);
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
      service.setReply("GET", QStringLiteral("/posters/%1.png").arg(it.key()),
                       testing::FakeReply{200, {{"Content-Type", "image/png"}}, it.value()});
    }
  }

  // The requests for each picture so far.
  std::map<QString, int> pictureRequests() const {
    std::map<QString, int> counts;
    for (const testing::RecordedRequest& request : service.requests()) {
      if (request.path.startsWith(QStringLiteral("/posters/"))) ++counts[request.path];
    }
    return counts;
  }

  // The pictures of `before` asked for again since.
  std::vector<std::string> fetchedAgain(const std::map<QString, int>& before) const {
    std::vector<std::string> again;
    for (const auto& [path, count] : pictureRequests()) {
      const auto it = before.find(path);
      if (it != before.end() && count > it->second) again.push_back(path.toStdString());
    }
    return again;
  }

  // The pictures of `page` that follow layout and can be seen.
  static QList<LaidOutNetworkImage*> shownPictures(QWidget* page) {
    QList<LaidOutNetworkImage*> shown;
    for (LaidOutNetworkImage* picture : page->findChildren<LaidOutNetworkImage*>()) {
      if (picture->owner().isVisible() && !picture->url().isEmpty()) shown << picture;
    }
    return shown;
  }

  // The shown pictures not yet drawn for their boxes, for a failure's message.
  static std::string unsettled(QWidget* page) {
    QStringList names;
    for (LaidOutNetworkImage* picture : shownPictures(page)) {
      if (picture->showsCurrentBox()) continue;
      names << QStringLiteral("%1 %2 asked %3x%4 at %5x%6")
                   .arg(picture->owner().metaObject()->className(), picture->url())
                   .arg(picture->askedPixels().width())
                   .arg(picture->askedPixels().height())
                   .arg(picture->owner().width())
                   .arg(picture->owner().height());
    }
    return names.join(QStringLiteral("; ")).toStdString();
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
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }, testing::kWaitLimitMs));
  QWidget* home = screen->page(0);
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(waitUntil([&] { return allDrawnForTheirBoxes(home); }, testing::kWaitLimitMs)) << unsettled(home);
  NetworkImageCache& images = contextOf(main)->images();
  const std::map<QString, int> fetched = pictureRequests();
  ASSERT_FALSE(fetched.empty());
  for (const auto& [path, count] : fetched) EXPECT_EQ(count, 1) << path.toStdString();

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
      }, testing::kWaitLimitMs));
  // (A picture that comes into view only now is fetched for the first time.)
  EXPECT_EQ(fetchedAgain(fetched), std::vector<std::string>()) << "drawn again from the kept pictures";

  // One picture at a size no page shows it at.
  const QString url = shownPictures(home).front()->url();
  const QImage other = testing::expectValue(images.load(url, QSize(37, 53)));
  EXPECT_EQ(other.size(), QSize(37, 53));
  EXPECT_EQ(fetchedAgain(fetched), std::vector<std::string>());
  EXPECT_LE(images.cachedBytes(), NetworkImageCache::kDefaultBudgetBytes);
}

}  // namespace
}  // namespace vorn
