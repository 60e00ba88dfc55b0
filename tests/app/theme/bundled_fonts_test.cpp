// The four family choices draw the faces shipped in data/fonts, Chinese and
// Latin, through a window's theme: different glyphs from the default font,
// and clearly heavier ones under the bold weight setting.
#include "app/theme/bundled_fonts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "app/theme/theme_controller.h"

namespace vorn {
namespace {

// The text drawn with the theme's font at 24 px, black on white.
QImage drawnWithTheme(const ThemeController& theme, const QString& text) {
  QImage image(360, 48, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  painter.setFont(theme.theme().font(24));
  painter.drawText(QPoint(4, 34), text);
  return image;
}

// The ink of black text on white: the sum of every pixel's darkness.
qint64 inkOf(const QImage& image) {
  qint64 ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ink += 255 - qGray(image.pixel(x, y));
  }
  return ink;
}

bool registeredWithin(const ThemeController& theme, DesktopFontFamily family) {
  return QTest::qWaitFor(
      [&] {
        return BundledFonts::instance().isReady(family) &&
               theme.theme().typography.family == family;
      },
      10000);
}

TEST(BundledFontsTest, TheDataFolderShipsTheFaces) {
  const QDir folder(BundledFonts::defaultFolder());
  for (const char* file : {"wqy-microhei.ttc", "Inter-Regular.otf", "LXGWWenKai-Regular.ttf",
                           "Quicksand-Regular.ttf"}) {
    EXPECT_TRUE(folder.exists(QString::fromLatin1(file))) << folder.path().toStdString() << " " << file;
  }
}

TEST(BundledFontsTest, EachFamilyChoiceDrawsOtherGlyphsThanTheDefault) {
  const QString chinese = QStringLiteral("中文预览让观看更舒适");
  const QString latin = QStringLiteral("Vorn Enjoy 0123");
  ThemeController defaultTheme;
  const QImage defaultChinese = drawnWithTheme(defaultTheme, chinese);
  const QImage defaultLatin = drawnWithTheme(defaultTheme, latin);

  std::vector<QImage> chineseByFamily;
  for (const DesktopFontFamily family : {DesktopFontFamily::pingFang, DesktopFontFamily::sfPro,
                                         DesktopFontFamily::dongFang, DesktopFontFamily::fangYuan}) {
    const std::string name = infoOf(family).storedId.toStdString();
    ThemeController theme;
    Typography typography;
    typography.family = family;
    theme.setTypography(typography);
    ASSERT_TRUE(registeredWithin(theme, family)) << name;
    const QImage chineseImage = drawnWithTheme(theme, chinese);
    EXPECT_NE(chineseImage, defaultChinese) << name << ": Chinese in the default font";
    EXPECT_NE(drawnWithTheme(theme, latin), defaultLatin) << name << ": Latin in the default font";
    chineseByFamily.push_back(chineseImage);
  }
  // The kai face is a face of its own, not the sans the others fall back to.
  EXPECT_NE(chineseByFamily[2], chineseByFamily[0]);
}

// A face shipped in one weight only is emboldened by the font engine; a face
// of the same name installed on the machine with a barely heavier bold of its
// own must not take its place. A designed or synthesised bold carries about
// half as much ink again as the regular weight; the kai face's bold as
// installed by its Debian package only a fifth more.
TEST(BundledFontsTest, TheBoldSettingDrawsEachFamilyClearlyHeavier) {
  constexpr double kLeastBoldInkRatio = 1.3;
  const QString chinese = QStringLiteral("中文预览让观看更舒适");
  const QString latin = QStringLiteral("Vorn Enjoy 0123");
  for (const DesktopFontFamily family :
       {DesktopFontFamily::system, DesktopFontFamily::pingFang, DesktopFontFamily::sfPro,
        DesktopFontFamily::dongFang, DesktopFontFamily::fangYuan}) {
    const std::string name = infoOf(family).storedId.toStdString();
    ThemeController regular;
    ThemeController bold;
    Typography typography;
    typography.family = family;
    regular.setTypography(typography);
    typography.weight = DesktopFontWeight::bold;
    bold.setTypography(typography);
    ASSERT_TRUE(registeredWithin(bold, family)) << name;
    for (const QString& text : {chinese, latin}) {
      const double regularInk = static_cast<double>(inkOf(drawnWithTheme(regular, text)));
      const double boldInk = static_cast<double>(inkOf(drawnWithTheme(bold, text)));
      EXPECT_GE(boldInk, regularInk * kLeastBoldInkRatio) << name << ": " << text.toStdString();
    }
  }
}

}  // namespace
}  // namespace vorn
