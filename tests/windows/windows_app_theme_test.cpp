// The application's theme on Windows. The faces shipped in data\fonts under
// the Windows font database: each font family choice, once its files are
// registered, resolves to its shipped faces and draws other glyphs than the
// default font, Chinese and Latin, and clearly heavier ones at the boldest
// weight the theme asks for than at the regular weight. The "system" mode follows the user's app
// theme, as the native title bar does.
#include <gtest/gtest.h>
#include <windows.h>

#include <QCoreApplication>
#include <QtGui/qevent.h>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/theme/bundled_fonts.h"
#include "app/theme/theme_controller.h"
#include "windows_test_support.h"

namespace vorn {
namespace {

QGuiApplication& guiApplication() { return test::testApplication(); }

const QString kShippedSample = QStringLiteral("wqy-microhei.ttc");

// data\fonts of the build that holds this program: beside it, or in the bin
// folder of one of the folders above it.
QString shippedFontFolder() {
  QDir folder(QCoreApplication::applicationDirPath());
  do {
    for (const QString& candidate : {QStringLiteral("data/fonts"), QStringLiteral("bin/data/fonts")}) {
      if (QFileInfo::exists(folder.filePath(candidate + u'/' + kShippedSample))) {
        return folder.filePath(candidate);
      }
    }
  } while (folder.cdUp());
  return {};
}

// The text drawn in the font at 24 px, black on white.
QImage drawnIn(const QFont& font, const QString& text) {
  QImage image(360, 48, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  painter.setFont(font);
  painter.drawText(QPoint(4, 34), text);
  return image;
}

// The faces whose glyphs lay the text out in the font, in order.
std::string facesDrawing(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  QStringList faces;
  for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
  faces.removeDuplicates();
  return faces.join(QStringLiteral(", ")).toStdString();
}

QFont pixelFont(const QStringList& families) {
  QFont font = QGuiApplication::font();
  if (!families.isEmpty()) font.setFamilies(families);
  font.setPixelSize(24);
  return font;
}

// The ink of black text on white: the sum of every pixel's darkness.
qint64 inkOf(const QImage& image) {
  qint64 ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ink += 255 - qGray(image.pixel(x, y));
  }
  return ink;
}

// The font at a weight, pinned as the theme pins a family shipped in one
// weight to its one face.
QFont weightedAsTheThemeDraws(QFont font, QFont::Weight weight) {
  font.setWeight(weight);
  const QString soleStyle = BundledFonts::soleStyleNameOf(font.families().first());
  if (!soleStyle.isEmpty()) font.setStyleName(soleStyle);
  return font;
}

// Whether the font database holds a bold style of the face: never one of the
// shipped files of a face shipped in one weight, so one the machine has.
bool machineHasABoldOf(const QString& face) {
  const QStringList styles = QFontDatabase::styles(face);
  return std::any_of(styles.begin(), styles.end(), [&face](const QString& style) {
    return QFontDatabase::weight(face, style) >= QFont::Bold;
  });
}

// Registers the family's faces and waits for familyReady (10 s at most).
bool registeredWithin(BundledFonts& fonts, DesktopFontFamily family) {
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(&fonts, &BundledFonts::familyReady, &loop, [&](DesktopFontFamily ready) {
    if (ready == family) loop.quit();
  });
  fonts.request(family);
  if (!fonts.isReady(family)) {
    limit.start(10000);
    loop.exec();
  }
  return fonts.isReady(family);
}

struct ShippedFamilyCase {
  DesktopFontFamily family;
  QStringList drawnFamilies;  // as the theme lists them for the choice
  QString latinFace;          // the shipped faces its Latin and Chinese text resolve to
  QString chineseFace;
};

const QString kSansFace = QStringLiteral("WenQuanYi Micro Hei");
const QString kKaiFace = QStringLiteral("LXGW WenKai");

TEST(WindowsBundledFonts, EachFamilyChoiceResolvesToItsShippedFacesAndDrawsOtherGlyphs) {
  guiApplication();
  const QString folder = shippedFontFolder();
  ASSERT_FALSE(folder.isEmpty()) << "no data\\fonts above "
                                 << QCoreApplication::applicationDirPath().toStdString();
  BundledFonts fonts(folder);

  const QString chinese = QStringLiteral("中文预览让观看更舒适");
  const QString latin = QStringLiteral("Vorn Enjoy 0123");
  const QImage defaultChinese = drawnIn(pixelFont({}), chinese);
  const QImage defaultLatin = drawnIn(pixelFont({}), latin);
  // Wine draws Chinese of the default font with a face of the machine it runs
  // on, which may be one of the shipped ones: the faces that draw it then tell.
  const std::string defaultChineseFaces = facesDrawing(pixelFont({}), chinese);

  const std::vector<ShippedFamilyCase> cases = {
      {DesktopFontFamily::pingFang, {QStringLiteral("PingFang")}, kSansFace, kSansFace},
      {DesktopFontFamily::sfPro, {QStringLiteral("SFPro"), QStringLiteral("PingFang")},
       QStringLiteral("Inter"), kSansFace},
      {DesktopFontFamily::dongFang, {QStringLiteral("AlimamaDongFangDaKai")}, kKaiFace, kKaiFace},
      {DesktopFontFamily::fangYuan, {QStringLiteral("AlimamaFangYuanTi")},
       QStringLiteral("Quicksand"), kSansFace},
  };
  for (const ShippedFamilyCase& shipped : cases) {
    const std::string choice = infoOf(shipped.family).storedId.toStdString();
    ASSERT_EQ(infoOf(shipped.family).fontFamily, shipped.drawnFamilies.first()) << choice;
    ASSERT_TRUE(registeredWithin(fonts, shipped.family)) << choice << ": faces not registered";
    const QFont font = pixelFont(shipped.drawnFamilies);
    EXPECT_EQ(QFontInfo(font).family().toStdString(), shipped.latinFace.toStdString()) << choice;
    EXPECT_EQ(facesDrawing(font, latin), shipped.latinFace.toStdString()) << choice;
    EXPECT_EQ(facesDrawing(font, chinese), shipped.chineseFace.toStdString()) << choice;
    EXPECT_NE(drawnIn(font, latin), defaultLatin) << choice << ": Latin in the default font";
    if (defaultChineseFaces != shipped.chineseFace.toStdString()) {
      EXPECT_NE(drawnIn(font, chinese), defaultChinese) << choice << ": Chinese in the default font";
    }
    // A designed or synthesised bold carries about half as much ink again.
    // The Windows font engine picks a face by weight alone: where the machine
    // itself has a bold of a face shipped in one weight (Wine shows the build
    // machine's fonts), that bold draws, as light as its maker drew it.
    const QString soleStyle = BundledFonts::soleStyleNameOf(shipped.drawnFamilies.first());
    if (!soleStyle.isEmpty() && machineHasABoldOf(shipped.chineseFace)) continue;
    const QFont regular = weightedAsTheThemeDraws(font, QFont::Normal);
    const QFont boldest = weightedAsTheThemeDraws(font, QFont::Black);
    for (const QString& text : {chinese, latin}) {
      EXPECT_GE(static_cast<double>(inkOf(drawnIn(boldest, text))),
                1.3 * static_cast<double>(inkOf(drawnIn(regular, text))))
          << choice << ": " << text.toStdString() << " not heavier at the boldest weight";
    }
  }
}

constexpr wchar_t kPersonalize[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";

TEST(WindowsSystemThemeMode, FollowsTheUsersAppThemeLikeTheTitleBar) {
  guiApplication();
  struct Case {
    const char* label;
    std::optional<DWORD> appsUseLightTheme;  // nothing: no value
    bool dark;
  };
  // Without the value the toolkit's palette decides: Wine's is light.
  const Case cases[] = {{"0 is dark", 0, true}, {"1 is light", 1, false},
                        {"any other number is light", 7, false}, {"missing", std::nullopt, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, kAppsUseLightTheme);
    if (test.appsUseLightTheme) {
      const DWORD value = *test.appsUseLightTheme;
      ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kAppsUseLightTheme, REG_DWORD,
                                &value, sizeof(value)),
                ERROR_SUCCESS);
    }
    ThemeController theme;
    theme.setMode(ThemeMode::system);
    EXPECT_EQ(theme.theme().dark, test.dark);
  }
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, kAppsUseLightTheme);
}

void setAppsUseLightTheme(DWORD value) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kAppsUseLightTheme, REG_DWORD, &value,
                            sizeof(value)),
            ERROR_SUCCESS);
}

void activateApplication() {
  QApplicationStateChangeEvent event(Qt::ApplicationActive);
  QCoreApplication::sendEvent(&guiApplication(), &event);
}

// The user switches in the system's settings, then comes back to the program.
TEST(WindowsSystemThemeMode, FollowsASwitchOfTheAppThemeOnceActiveAgain) {
  guiApplication();
  setAppsUseLightTheme(1);
  ThemeController theme;
  theme.setMode(ThemeMode::system);
  ASSERT_FALSE(theme.theme().dark);
  int changes = 0;
  QObject::connect(&theme, &ThemeController::changed, [&changes] { ++changes; });

  setAppsUseLightTheme(0);
  activateApplication();
  EXPECT_TRUE(theme.theme().dark);
  EXPECT_EQ(changes, 1);

  activateApplication();
  EXPECT_EQ(changes, 1) << "nothing changed: nothing rebuilt";
  // A chosen mode stays as chosen.
  theme.setMode(ThemeMode::light);
  activateApplication();
  EXPECT_FALSE(theme.theme().dark);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, kAppsUseLightTheme);
}

}  // namespace
}  // namespace vorn
