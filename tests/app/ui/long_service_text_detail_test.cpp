// Texts of any length from the service leave the detail page's layout alone:
// the title, the meta chips (the remark among them), the synopsis, the source
// names, the actors, the comments and the related videos are cut or wrapped
// inside the side panel, whose sources and episodes stay in view.
#include <QAbstractButton>
#include <QFile>
#include <QScrollArea>

#include "app/features/detail/detail_test_support.h"
#include "app/long_service_texts.h"

namespace vorn::testing {
namespace {

struct DetailLayout {
  QSize pageMinimum;
  int sidePanelWidth = 0;
};

// One case a long text: the page is laid out with the demo's texts first.
class DetailLongTextTest : public DetailScreenTest,
                           public ::testing::WithParamInterface<LongServiceText> {
 public:
  void SetUp() override {
    DetailScreenTest::SetUp();
    disableAutoPlay();
    QFile file(ServiceCatalogue::demoDataFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    demo = Json::parse(bytes.constBegin(), bytes.constEnd());
  }

  template <typename T = QWidget>
  T* named(const char* name) {
    return page->findChild<T*>(QString::fromLatin1(name));
  }

  // `widget` is shown and lies within `area` (left to right).
  void expectInside(const char* name, const char* areaName) {
    QWidget* widget = named(name);
    QWidget* area = named(areaName);
    ASSERT_TRUE(widget && area) << name;
    EXPECT_TRUE(widget->isVisible()) << name;
    const QRect shown(widget->mapTo(area, QPoint(0, 0)), widget->size());
    EXPECT_GE(shown.left(), 0) << name;
    EXPECT_LE(shown.right(), area->width()) << name << " ends at " << shown.right() << " in "
                                            << area->width();
  }

  // Video 1020 (two sources of 30 episodes) from the catalogue `document`, on
  // a page of 1100 x 700, with its information block and then its
  // introduction shown.
  DetailLayout showVideo(Json document) {
    auto next = std::make_unique<ServiceCatalogue>(service.baseUrl());
    next->load(std::move(document));
    useCatalogue(std::move(next));
    DetailScreen& screen = openLoaded(videoMap(1020));
    screen.resize(1100, 700);
    screen.show();
    QTest::qWait(100);
    DetailLayout layout;
    layout.pageMinimum = screen.minimumSizeHint();
    QWidget* side = named("detailSidePanel");
    layout.sidePanelWidth = side->width();
    EXPECT_LE(side->minimumSizeHint().width(), side->width())
        << widgetsWiderThan(side, side->width()).join(QLatin1Char('\n')).toStdString();
    expectInside("detailTitle", "detailVideoPanelScroll");
    expectInside("detailIntroLink", "detailVideoPanelScroll");
    expectInside("detailSourceSelectorSlot", "detailVideoPanelScroll");
    expectInside("detailEpisodePreviewSlot", "detailVideoPanelScroll");
    expectInside("detailActions", "detailVideoPanelScroll");

    named<QAbstractButton>("detailIntroLink")->click();
    QTest::qWait(20);
    EXPECT_LE(side->minimumSizeHint().width(), side->width())
        << widgetsWiderThan(side, side->width()).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(screen.minimumSizeHint(), layout.pageMinimum);
    expectInside("detailIntroCloseButton", "detailSidePanel");
    return layout;
  }

  Json demo;
};

TEST_P(DetailLongTextTest, LongTextsStayInsideTheSidePanel) {
  const DetailLayout expected = showVideo(demo);
  const DetailLayout layout = showVideo(withLongServiceTexts(demo, GetParam().text));
  EXPECT_EQ(layout.pageMinimum, expected.pageMinimum);
  EXPECT_EQ(layout.sidePanelWidth, expected.sidePanelWidth);
}

INSTANTIATE_TEST_SUITE_P(LongTexts, DetailLongTextTest, ::testing::ValuesIn(longServiceTexts()), longServiceTextCase);

}  // namespace
}  // namespace vorn::testing
