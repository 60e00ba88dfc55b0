#include "app/features/detail/detail_layout.h"

#include "app/drawn_colours.h"
#include "app/features/detail/detail_test_support.h"
#include "app/theme/app_theme.h"
#include "app/theme/bundled_fonts.h"
#include "app/ui/clamped_label.h"
#include "app/theme/detail_metrics.h"
#include "app/typography_sweep.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

using detail_layout::Geometry;
using detail_layout::splitContent;

TEST(DetailLayoutGeometryTest, TheWidthSplit) {
  struct Case {
    double width, height;
    bool twoColumns;
    double side, playerWidth, playerHeight;
    bool below;
    double belowHeight;
  };
  const Case cases[] = {
      // Exactly 860: two columns, side panel at its least.
      {860, 900, true, 390, 452, 452.0 * 9 / 16, true, 900 - 452.0 * 9 / 16},
      // Narrower: one column, the player at most 55 % of H, nothing below.
      {859, 600, false, 859, 859, 330, false, 0},
      {859, 2000, false, 859, 859, 859.0 * 9 / 16, false, 0},
      {1000, 900, true, 390, 592, 333, true, 567},
      {1720, 1000, true, 520, 1182, 1182.0 * 9 / 16, true, 1000 - 1182.0 * 9 / 16},
      // H − 9L/16 of exactly 92: no area below, the player keeps 16:9.
      {1000, 425, true, 390, 592, 333, false, 0},
      {1000, 425.5, true, 390, 592, 333, true, 92.5},
      // Less height than 16:9 needs: the player takes H.
      {1000, 300, true, 390, 592, 300, false, 0},
  };
  for (const Case& c : cases) {
    const Geometry g = splitContent(c.width, c.height);
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(g.twoColumns, c.twoColumns);
    EXPECT_DOUBLE_EQ(g.sideWidth, c.side);
    EXPECT_DOUBLE_EQ(g.playerWidth, c.playerWidth);
    EXPECT_DOUBLE_EQ(g.playerHeight, c.playerHeight);
    EXPECT_EQ(g.hasBelowPlayer, c.below);
    if (c.below) {
      EXPECT_DOUBLE_EQ(g.belowHeight, c.belowHeight);
      EXPECT_DOUBLE_EQ(g.belowY, c.playerWidth * 9 / 16);
    }
    if (c.twoColumns) {
      EXPECT_DOUBLE_EQ(g.sideX, c.playerWidth + 18);
      EXPECT_DOUBLE_EQ(g.sideHeight, c.height);
    } else {
      EXPECT_DOUBLE_EQ(g.sideY, c.playerHeight + 14);
      EXPECT_DOUBLE_EQ(g.sideHeight, c.height - c.playerHeight - 14);
    }
  }
}

TEST(DetailLayoutTextTest, TabHeatDurationAndResumeTexts) {
  EXPECT_EQ(detail_layout::discussionTabLabel(0), QStringLiteral("讨论"));
  EXPECT_EQ(detail_layout::discussionTabLabel(1), QStringLiteral("讨论 1"));
  EXPECT_EQ(detail_layout::discussionTabLabel(999), QStringLiteral("讨论 999"));
  EXPECT_EQ(detail_layout::discussionTabLabel(1000), QStringLiteral("讨论 999+"));

  const std::pair<Json, std::int64_t> heats[] = {
      {Json(0), 0}, {Json("abc"), 0}, {Json(12.5), 0}, {Json(37), 37}, {Json("37"), 37},
      {Json(nullptr), 0}};
  for (const auto& [value, heat] : heats) EXPECT_EQ(detail_layout::heatValue(value), heat) << value.dump();

  EXPECT_EQ(detail_layout::formatDuration(59999), QStringLiteral("00:59"));
  EXPECT_EQ(detail_layout::formatDuration(60000), QStringLiteral("01:00"));
  EXPECT_EQ(detail_layout::formatDuration(3600000), QStringLiteral("1:00:00"));
  EXPECT_EQ(detail_layout::formatDuration(36061999), QStringLiteral("10:01:01"));

  EXPECT_EQ(detail_layout::resumePillText(0, QString(), 2), QStringLiteral("当前选中 第3集"));
  EXPECT_EQ(detail_layout::resumePillText(0, QStringLiteral("大结局"), 2),
            QStringLiteral("当前选中 大结局"));
  EXPECT_EQ(detail_layout::resumePillText(65000, QString(), 0),
            QStringLiteral("上次看到 当前集 · 01:05"));
  EXPECT_EQ(detail_layout::resumePillText(3725000, QStringLiteral("第2集"), 1),
            QStringLiteral("上次看到 第2集 · 1:02:05"));

  EXPECT_EQ(detail_layout::actorNames(QStringLiteral(" 甲，乙,丙、丁/ 戊 |己|| ")),
            QStringList({"甲", "乙", "丙", "丁", "戊", "己"}));
}

// How high the label's lines are when drawn: each line as tall as the faces
// its glyphs come from.
int paintedTextHeight(const QLabel* label) {
  const QRect room(0, 0, std::max(1, label->contentsRect().width()), 1 << 20);
  return label->fontMetrics().boundingRect(room, Qt::AlignLeft | Qt::AlignTop, label->text()).height();
}

// The first column of the widget as drawn that differs from its top left pixel.
int firstInkedColumn(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  const QRgb background = image.pixel(0, 0);
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixel(x, y) != background) return int(x / image.devicePixelRatio());
    }
  }
  return widget->width();
}

// How far right of the label's contents the first drawn text pixel lies,
// against the chip's own background just left of its contents.
int inkOffsetInContents(QLabel* label) {
  const QImage image = label->grab().toImage();
  const qreal ratio = image.devicePixelRatio();
  const QRect contents = label->contentsRect();
  const QRgb background = image.pixel(int((contents.left() - 1) * ratio), int(contents.center().y() * ratio));
  for (int x = int(contents.left() * ratio); x <= int(contents.right() * ratio); ++x) {
    for (int y = int(contents.top() * ratio); y <= int(contents.bottom() * ratio); ++y) {
      if (image.pixel(x, y) != background) return int(x / ratio) - contents.left();
    }
  }
  return contents.width();
}

class DetailInfoPanelTest : public DetailScreenTest {
 public:
  void SetUp() override {
    DetailScreenTest::SetUp();
    disableAutoPlay();
  }

  // A page whose detail record has `fields` over the test record.
  DetailScreen& openWith(Json fields, Json video = nullptr) {
    serveDetailWith([fields](qint64 id) {
      Json detail = detailRecord(id, Json::array({sourceWith("A", 3)}));
      for (auto it = fields.begin(); it != fields.end(); ++it) detail[it.key()] = it.value();
      return detail;
    });
    return openLoaded(video.is_null() ? videoMap(++videoId) : video);
  }
  QString text(const char* name) {
    auto* found = label(name);
    if (!found) return QStringLiteral("<none>");
    // Clamped labels keep their whole text apart from what fits.
    const QVariant full = found->property("fullText");
    return full.isValid() ? full.toString() : found->text();
  }
  bool has(const char* name) { return page->findChild<QWidget*>(QString::fromLatin1(name)); }

  // Title and synopsis no lower than their drawn lines, inside the block; the
  // link whole, inside the block, just after the title's last character.
  void expectInformationBlockFits(const std::string& where) {
    auto* block = page->findChild<QWidget*>(QStringLiteral("detailInfoBlock"));
    ASSERT_NE(block, nullptr) << where;
    const auto rectInBlock = [block](const QWidget* part) {
      return QRect(part->mapTo(block, QPoint()), part->size());
    };
    QLabel* synopsis = label("detailSynopsis");
    ASSERT_NE(synopsis, nullptr) << where;
    EXPECT_TRUE(synopsis->text().contains(QLatin1Char('\n'))) << where;
    for (QLabel* text : {label("detailTitle"), synopsis}) {
      ASSERT_NE(text, nullptr) << where;
      const std::string name = where + ": " + text->objectName().toStdString();
      EXPECT_GE(text->contentsRect().height(), paintedTextHeight(text)) << name;
      EXPECT_TRUE(block->rect().contains(rectInBlock(text))) << name;
    }
    // A chip shows its whole text or ends it with "…", drawn from where it
    // was measured: the left of its contents (a padded chip is no frame to
    // indent the text from).
    for (auto* chip : block->findChild<QWidget*>(QStringLiteral("detailMetaChips"))->findChildren<ClampedLabel*>()) {
      const std::string name = where + ": " + chip->text().toStdString();
      EXPECT_LE(inkOffsetInContents(chip), chip->fontMetrics().tightBoundingRect(chip->text()).left() + 1)
          << name;
      if (chip->text().endsWith(QChar(0x2026))) continue;
      EXPECT_GE(chip->contentsRect().width(), chip->fontMetrics().horizontalAdvance(chip->text())) << name;
    }
    QLabel* title = label("detailTitle");
    QPushButton* link = button("detailIntroLink");
    ASSERT_NE(link, nullptr) << where;
    EXPECT_TRUE(link->isVisible()) << where;
    EXPECT_GE(link->width(), link->sizeHint().width()) << where;
    EXPECT_GE(link->height(), link->sizeHint().height()) << where;
    const QRect linkRect = rectInBlock(link);
    EXPECT_TRUE(block->rect().contains(linkRect)) << where;
    const QRect titleRect = rectInBlock(title);
    const int textEnd =
        titleRect.left() + title->fontMetrics().horizontalAdvance(title->text().split(QLatin1Char('\n')).last());
    EXPECT_GE(linkRect.left(), textEnd) << where;
    EXPECT_LE(linkRect.left() - textEnd, detail_metrics::kTitleLinkGap) << where;
    // What the link draws starts there too, not after a button's padding.
    EXPECT_LE(firstInkedColumn(link), 4) << where;
    EXPECT_EQ(linkRect.bottom(), titleRect.bottom()) << where;
  }

  qint64 videoId = 7000;
};

TEST_F(DetailInfoPanelTest, TheInformationBlockShowsWhatTheRecordHolds) {
  openWith({{"heat_month", 37}, {"vod_play_count", "1234"}, {"vod_year", "2024"},
            {"vod_area", "大陆"}, {"vod_remarks", ""}, {"vod_content", "一段简介"}});
  EXPECT_EQ(text("detailTitle"), QStringLiteral("测试影片"));
  EXPECT_EQ(text("detailHeatValue"), QStringLiteral("37"));
  EXPECT_EQ(text("detailHeatCaption"), QStringLiteral("近30天热度"));
  EXPECT_EQ(text("detailChipPlayCountText"), QStringLiteral("1234次播放"));
  EXPECT_EQ(text("detailChipYear"), QStringLiteral("2024"));
  EXPECT_EQ(text("detailChipArea"), QStringLiteral("大陆"));
  EXPECT_EQ(text("detailChipType"), QStringLiteral("电视剧"));
  EXPECT_FALSE(has("detailChipRemarks"));
  EXPECT_EQ(text("detailSynopsis"), QStringLiteral("一段简介"));
  EXPECT_EQ(text("detailResumePillText"), QStringLiteral("当前选中 第1集"));
  EXPECT_EQ(button("detailFavoriteButton")->text(), QStringLiteral("收藏"));
  EXPECT_EQ(button("detailTabDiscussion")->text(), QStringLiteral("讨论"));
  EXPECT_EQ(button("detailTabVideo")->text(), QStringLiteral("视频"));
  EXPECT_TRUE(has("detailSourceSelectorSlot"));
  EXPECT_TRUE(has("detailEpisodePreviewSlot"));
  EXPECT_TRUE(has("detailCommentsPanelSlot"));
  EXPECT_TRUE(has("detailRecommendationArea"));
}

TEST_F(DetailInfoPanelTest, HeatPlayCountAndTitleEdges) {
  struct Case {
    Json fields;
    Json video;
    QString heat;  // "" when hidden
    bool playCount;
    QString title;
  };
  const Case cases[] = {
      {{{"heat_month", 0}, {"vod_play_count", "0"}}, Json::object(), "", false, "测试影片"},
      {{{"heat_month", "abc"}, {"vod_play_count", ""}}, Json::object(), "", false, "测试影片"},
      {{{"heat_month", 12.5}}, Json::object(), "", false, "测试影片"},
      // No heat in the detail: the video map's.
      {{{"heat_month", nullptr}}, {{"vod_hits_month", 99}}, "99", false, "测试影片"},
      // A present empty name stays empty: no fall-back to "title" or the video map.
      {{{"vod_name", ""}, {"title", "别名"}}, {{"vod_name", "地图名"}}, "", false, ""},
      // No name anywhere.
      {{{"vod_name", nullptr}}, Json::object(), "", false, "未知影片"},
      {{{"vod_play_count", 8}}, Json::object(), "", true, "测试影片"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.dump());
    Json video = c.video;
    video["vod_id"] = ++videoId;
    openWith(c.fields, video);
    EXPECT_EQ(has("detailHeat"), !c.heat.isEmpty());
    if (!c.heat.isEmpty()) EXPECT_EQ(text("detailHeatValue"), c.heat);
    EXPECT_EQ(has("detailChipPlayCount"), c.playCount);
    EXPECT_EQ(text("detailTitle"), c.title);
  }
}

TEST_F(DetailInfoPanelTest, TheResumePillForms) {
  // No episode and no position: no pill.
  serveDetail(Json::array());
  openLoaded(videoMap(++videoId));
  EXPECT_FALSE(has("detailResumePill"));

  // An episode without name or title, third of its source.
  Json source = sourceWith("A", 4);
  for (Json& episode : source["episodes"]) episode.erase("name");
  serveDetail(Json::array({source}));
  openLoaded(Json{{"vod_id", ++videoId}, {"episodeIndex", 2}});
  EXPECT_EQ(text("detailResumePillText"), QStringLiteral("当前选中 第3集"));

  // A hand-over position shows where the user left off.
  serveDetail(Json::array({sourceWith("A", 4)}));
  openLoaded(Json{{"vod_id", ++videoId}, {"episodeIndex", 1}, {"positionMs", 125000}});
  EXPECT_EQ(text("detailResumePillText"), QStringLiteral("上次看到 第2集 · 02:05"));
}

TEST_F(DetailInfoPanelTest, IntroductionPanelAndShareAndDownloadMessages) {
  openWith({{"vod_director", "导演甲"}, {"vod_actor", "演员甲, 演员乙/演员丙"},
            {"vod_year", "2023"}, {"vod_area", "香港"}, {"vod_content", "完整简介"}});
  button("detailIntroLink")->click();
  EXPECT_TRUE(page->state().showIntroductionPanel);
  EXPECT_EQ(text("detailIntroTitle"), QStringLiteral("测试影片"));
  EXPECT_EQ(text("detailIntroMeta"), QStringLiteral("香港 · 2023 · 电视剧"));
  EXPECT_EQ(text("detailIntroDirector"), QStringLiteral("导演：导演甲"));
  EXPECT_EQ(text("detailIntroActors"), QStringLiteral("演员：演员甲、演员乙、演员丙"));
  EXPECT_EQ(button("detailIntroCloseButton")->toolTip(), QStringLiteral("关闭简介"));
  button("detailIntroCloseButton")->click();
  EXPECT_FALSE(page->state().showIntroductionPanel);
  // The actor tabs below the player, one per name.
  EXPECT_EQ(button("detailRecommendTab")->text(), QStringLiteral("为你推荐"));
  EXPECT_EQ(button("detailActorTab2")->text(), QStringLiteral("演员丙"));

  button("detailShareButton")->click();
  EXPECT_EQ(snackText(), QStringLiteral("分享功能开发中"));
  button("detailDownloadButton")->click();
  EXPECT_EQ(snackText(), QStringLiteral("下载功能开发中"));
}


// The introduction panel's close button, a raised button on the accent fill,
// draws its cross in a colour that reads on that fill in both themes.
TEST_F(DetailInfoPanelTest, TheIntroductionCloseButtonReadsOnItsFillInBothThemes) {
  openWith({{"vod_content", "完整简介"}});
  page->resize(1200, 800);
  page->show();
  button("detailIntroLink")->click();
  QPushButton* close = button("detailIntroCloseButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return close && close->isVisible() && close->width() > 0; },
                              testing::kWaitLimitMs));
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(mode == ThemeMode::light ? "light" : "dark");
    theme.setMode(mode);
    page->setStyleSheet(AppTheme::styleSheet(theme.theme()));
    QCoreApplication::processEvents();
    const QColor fill = buttonFill(close);
    const QColor cross = mostDistinctPixel(close->grab().toImage(), fill);
    // White itself reaches 3.2 on the accent; the drawn cross's edges a little less.
    EXPECT_GE(contrastRatio(cross, fill), 2.5)
        << cross.name().toStdString() << " on " << fill.name().toStdString();
  }
}

// The synopsis in two lines, the title in one or two with the "简介" link
// after its last character: at every family and text size with the boldest
// weight, and at widths from the one-column layout up, no text is cut and the
// link lies inside the information block, on the title's last line.
TEST_F(DetailInfoPanelTest, TheInformationBlockFitsEveryFamilyAndSizeAtTheBoldestWeight) {
  const QString synopsis = QStringLiteral("一座海边小城的夏天，三个少年在灯塔下约定要一起走遍世界，"
                                          "多年以后他们各自回到故乡，才发现当年的约定早已改变了每个人的一生。")
                               .repeated(3);
  struct Case {
    QString title;
    std::vector<int> widths;
  };
  const Case cases[] = {
      {QStringLiteral("长街灯火：一座城市里的万家灯火与归途 第二季 导演剪辑版").repeated(3), {860, 1024}},
      {QStringLiteral("长街灯火"), {860}},
  };
  for (const Case& c : cases) {
    openWith({{"vod_name", c.title.toStdString()}, {"vod_content", synopsis.toStdString()},
              {"vod_year", "2024"}, {"vod_area", "中国大陆"}, {"vod_remarks", "更新至第35集"},
              {"vod_play_count", "1465992"}, {"heat_month", 987654321}});
    page->show();
    for (const int width : c.widths) {
      page->resize(width, 900);
      for (const DesktopFontFamily family : {DesktopFontFamily::system, DesktopFontFamily::pingFang,
                                             DesktopFontFamily::sfPro, DesktopFontFamily::dongFang,
                                             DesktopFontFamily::fangYuan}) {
        for (const DesktopFontScale scale :
             {DesktopFontScale::standard, DesktopFontScale::large, DesktopFontScale::extraLarge}) {
          const Typography typography{family, DesktopFontWeight::bold, infoOf(scale).factor};
          theme.setTypography(typography);
          // The player window's own sheet and font, as the window sets them.
          AppTheme::applyToWindow(page.get(), theme.theme());
          // The shipped faces themselves, not the default font drawn until they are registered.
          ASSERT_TRUE(QTest::qWaitFor([family] { return BundledFonts::instance().isReady(family); }, testing::kWaitLimitMs));
          for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
          const std::string where = c.title.left(4).toStdString() + ", width " + std::to_string(width) +
                                    ", " + describeTypography(typography);
          expectInformationBlockFits(where);
        }
      }
    }
  }
}

TEST_F(DetailInfoPanelTest, TheErrorCardRetriesTheLoad) {
  router->setOverride("GET", QStringLiteral("/api/videos/{id}"),
                      api_reply::failure(404, 404, QStringLiteral("视频不存在或已下架")));
  DetailScreen& screen = openPage(videoMap(++videoId));
  ASSERT_TRUE(waitLoaded(screen));
  EXPECT_EQ(screen.findChild<QWidget*>(QStringLiteral("detailPages"))
                ->property("currentIndex")
                .toInt(),
            1);
  serveDetail(Json::array({sourceWith("A", 2)}));
  button("detailRetryButton")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().detail.has_value(); }, testing::kWaitLimitMs));
  EXPECT_FALSE(screen.state().errorMessage);
}

}  // namespace
}  // namespace vorn::testing
