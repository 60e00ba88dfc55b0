// The body of the font settings dialog: the family grid's columns, the
// animated highlight of a selection, the summary and the live preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>
#include <cmath>

#include "app/qstring_printer.h"
#include "app/typography_sweep.h"
#include "app/theme/bundled_fonts.h"
#include "app/theme/profile_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/ui/elided_label.h"
#include "app/features/settings/font_settings_panel.h"
#include "app/ui/responsive_grid.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

class FontSettingsPanelTest : public ::testing::Test {
 protected:
  FontOptionCard* card(const QString& name) const {
    auto* found = panel.findChild<FontOptionCard*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  QLabel* previewLine(int number) const {
    return panel.findChild<QLabel*>(QStringLiteral("fontPreviewLine%1").arg(number));
  }
  QString summary() const { return panel.findChild<ElidedLabel*>(QStringLiteral("fontSummary"))->text(); }
  void layOut(int width) {
    panel.resize(width, panel.sizeHint().height());
    QApplication::sendPostedEvents();
    panel.layout()->activate();
  }
  static bool settled(const FontOptionCard* option) {
    return option->selectionAnimation().state() == QAbstractAnimation::Stopped;
  }

  ThemeController theme;
  FontSettingsPanel panel{theme, DesktopFontChoice{}};
};

TEST_F(FontSettingsPanelTest, FamiliesStandTwoARowFrom420WideElseOne) {
  panel.show();
  auto* grid = panel.findChild<ResponsiveGrid*>(QStringLiteral("fontFamilies"));
  ASSERT_NE(grid, nullptr);
  layOut(419);
  ASSERT_EQ(grid->width(), 419);
  EXPECT_EQ(grid->columns(), 1);
  EXPECT_EQ(card(QStringLiteral("fontFamily_system"))->width(), 419);

  layOut(420);
  ASSERT_EQ(grid->width(), 420);
  EXPECT_EQ(grid->columns(), 2);
  const QRect first = card(QStringLiteral("fontFamily_system"))->geometry();
  const QRect second = card(QStringLiteral("fontFamily_ping_fang"))->geometry();
  const QRect third = card(QStringLiteral("fontFamily_sf_pro"))->geometry();
  EXPECT_EQ(first.width(), (420 - 10) / 2);
  EXPECT_EQ(second.left() - first.right() - 1, 10) << "10 apart in a row";
  EXPECT_EQ(third.top() - first.bottom() - 1, 10) << "10 apart between rows";
  EXPECT_EQ(first.top(), second.top());
}

// At the largest size in bold, in every family, each family's label shows whole
// beside its sample in the dialog's two columns, on two lines where one is too
// short; the options of a row keep one height.
TEST(FontSettingsPanelFamiliesTest, FamilyLabelsShowWholeAtTheLargestSizeInEveryFamily) {
  for (const Typography& typography : testing::largestBoldInEveryFamily()) {
    SCOPED_TRACE(testing::describeTypography(typography));
    ThemeController theme;
    ASSERT_TRUE(testing::useTypography(theme, typography));
    FontSettingsPanel panel{theme, DesktopFontChoice{}};
    panel.show();
    panel.resize(metrics::profile::kFontDialogContentWidth, panel.heightForWidth(metrics::profile::kFontDialogContentWidth));
    QApplication::sendPostedEvents();
    panel.layout()->activate();
    QRect previous;
    for (const DesktopFontFamilyInfo& family : desktopFontFamilies()) {
      auto* card = panel.findChild<FontOptionCard*>(QStringLiteral("fontFamily_") + family.storedId);
      ASSERT_NE(card, nullptr);
      const QStringList lines = card->shownLabelLines();
      EXPECT_EQ(lines.join(QString()), family.label) << lines.join(QLatin1Char('|')).toStdString();
      EXPECT_GE(card->height(), card->heightForWidth(card->width())) << family.label.toStdString();
      if (previous.isValid() && previous.top() == card->geometry().top()) {
        EXPECT_EQ(previous.height(), card->height()) << family.label.toStdString();
      }
      previous = card->geometry();
    }
  }
}

TEST_F(FontSettingsPanelTest, ASelectionChangeFadesTheHighlightOver160Ms) {
  panel.show();
  layOut(520);
  FontOptionCard* regular = card(QStringLiteral("fontWeight_400"));
  FontOptionCard* medium = card(QStringLiteral("fontWeight_500"));
  // The dialog's first look is not animated.
  EXPECT_TRUE(regular->isSelected());
  EXPECT_EQ(regular->selectionProgress(), 1.0);
  EXPECT_EQ(medium->selectionProgress(), 0.0);
  const QImage unselected = medium->grab().toImage();

  medium->click();
  EXPECT_EQ(panel.choice().weight, DesktopFontWeight::medium);
  EXPECT_TRUE(medium->isSelected());
  EXPECT_FALSE(regular->isSelected());
  EXPECT_EQ(medium->selectionAnimation().duration(), metrics::profile::kFontOptionAnimationMs);
  EXPECT_EQ(metrics::profile::kFontOptionAnimationMs, 160);
  EXPECT_EQ(medium->selectionAnimation().state(), QAbstractAnimation::Running);
  EXPECT_EQ(regular->selectionAnimation().state(), QAbstractAnimation::Running);
  EXPECT_LT(medium->selectionProgress(), 1.0);

  ASSERT_TRUE(QTest::qWaitFor([&] { return settled(medium) && settled(regular); }, testing::kWaitLimitMs));
  EXPECT_EQ(medium->selectionProgress(), 1.0);
  EXPECT_EQ(regular->selectionProgress(), 0.0);

  // Selected, the card is tinted towards the primary colour (beside its label).
  const QColor primary = theme.theme().scheme.primary;
  const QImage selected = medium->grab().toImage();
  const QPoint inside(8, medium->height() / 2);
  const auto distance = [&](const QColor& colour) {
    return std::abs(colour.red() - primary.red()) + std::abs(colour.green() - primary.green()) +
           std::abs(colour.blue() - primary.blue());
  };
  EXPECT_LT(distance(selected.pixelColor(inside)), distance(unselected.pixelColor(inside)));

  // Choosing the selected option again changes nothing.
  medium->click();
  EXPECT_TRUE(settled(medium));
  EXPECT_EQ(medium->selectionProgress(), 1.0);
}

TEST_F(FontSettingsPanelTest, OptionsShowTheirOwnLookAndThePreviewFollowsTheWorkingValues) {
  for (const DesktopFontWeightInfo& weight : desktopFontWeights()) {
    EXPECT_EQ(card(QStringLiteral("fontWeight_%1").arg(weight.value))->content().labelFont.weight(),
              weight.value);
  }
  // The panel has the shipped faces registered; each option then shows its family.
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        for (const DesktopFontFamilyInfo& family : desktopFontFamilies()) {
          if (!BundledFonts::instance().isReady(family.family)) return false;
        }
        return true;
      }, testing::kWaitLimitMs));
  const auto sampleImage = [](const FontOptionCard::Content& content) {
    QImage image(160, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(content.sampleFont);
    painter.drawText(QPoint(4, 30), content.sample);
    return image;
  };
  const QImage defaultSample = sampleImage(card(QStringLiteral("fontFamily_system"))->content());
  for (const DesktopFontFamilyInfo& family : desktopFontFamilies()) {
    const FontOptionCard::Content& content = card(QStringLiteral("fontFamily_") + family.storedId)->content();
    EXPECT_EQ(content.sample, QStringLiteral("Aa 字"));
    EXPECT_EQ(content.sampleFont.weight(), 600);
    if (!family.fontFamily) continue;
    EXPECT_EQ(content.sampleFont.families().value(0), *family.fontFamily);
    EXPECT_NE(sampleImage(content), defaultSample) << family.storedId.toStdString();
  }
  EXPECT_EQ(card(QStringLiteral("fontSize_110"))->content().detail, QStringLiteral("110%"));
  EXPECT_EQ(summary(), QStringLiteral("默认字体 · 标准 · 100%"));
  EXPECT_EQ(previewLine(1)->text(), QStringLiteral("沃恩 · 发现精彩"));
  EXPECT_EQ(previewLine(1)->font().pixelSize(), 20);
  EXPECT_EQ(previewLine(2)->font().pixelSize(), 15);
  EXPECT_FALSE(previewLine(2)->font().families().contains(QStringLiteral("PingFang")));

  int changes = 0;
  QObject::connect(&panel, &FontSettingsPanel::choiceChanged, [&] { ++changes; });
  card(QStringLiteral("fontFamily_sf_pro"))->click();
  card(QStringLiteral("fontWeight_700"))->click();
  card(QStringLiteral("fontSize_120"))->click();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(panel.choice(), (DesktopFontChoice{DesktopFontScale::extraLarge, DesktopFontFamily::sfPro,
                                               DesktopFontWeight::bold}));
  EXPECT_EQ(summary(), QStringLiteral("SF Pro（中文回退苹方） · 加粗 · 120%"));
  for (int line = 1; line <= 4; ++line) {
    const QFont font = previewLine(line)->font();
    EXPECT_EQ(font.families().value(0), QStringLiteral("SFPro")) << line;
    EXPECT_EQ(font.families().value(1), QStringLiteral("PingFang")) << "Chinese text falls back";
    EXPECT_EQ(font.weight(), 700) << line;
    EXPECT_EQ(font.pixelSize(), line == 1 ? 24 : 18) << "scaled by the chosen factor";
    EXPECT_GE(previewLine(line)->minimumHeight(), std::ceil(font.pixelSize() * 1.5)) << "line height";
  }

  // The defaults (what "恢复默认" sets) redraw everything at once.
  panel.setChoice(DesktopFontChoice{});
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(summary(), QStringLiteral("默认字体 · 标准 · 100%"));
  EXPECT_TRUE(card(QStringLiteral("fontFamily_system"))->isSelected());
  EXPECT_FALSE(card(QStringLiteral("fontFamily_sf_pro"))->isSelected());
  EXPECT_EQ(previewLine(3)->font().pixelSize(), 15);
}

}  // namespace
}  // namespace vorn
