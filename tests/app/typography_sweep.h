// The text sizes and weights a layout is checked at, and the check that every
// label and button inside a widget shows its whole text.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "app/services/preferences/desktop_font_settings.h"
#include "app/theme/bundled_fonts.h"
#include "app/theme/theme_controller.h"

namespace vorn::testing {

// Every text size with the system font, then the largest size with the fonts
// whose Chinese glyphs come from a fallback or are wider, and the boldest weight.
inline std::vector<Typography> typographySweep() {
  std::vector<Typography> all;
  for (const DesktopFontScale scale :
       {DesktopFontScale::standard, DesktopFontScale::large, DesktopFontScale::extraLarge}) {
    all.push_back({DesktopFontFamily::system, DesktopFontWeight::regular, infoOf(scale).factor});
    all.push_back({DesktopFontFamily::system, DesktopFontWeight::bold, infoOf(scale).factor});
  }
  const double largest = infoOf(DesktopFontScale::extraLarge).factor;
  for (const DesktopFontFamily family : {DesktopFontFamily::sfPro, DesktopFontFamily::dongFang}) {
    all.push_back({family, DesktopFontWeight::bold, largest});
  }
  return all;
}

// The largest text size with the boldest weight, in each font family.
inline std::vector<Typography> largestBoldInEveryFamily() {
  std::vector<Typography> all;
  for (const DesktopFontFamilyInfo& family : desktopFontFamilies()) {
    all.push_back({family.family, DesktopFontWeight::bold, infoOf(DesktopFontScale::extraLarge).factor});
  }
  return all;
}

// Gives `theme` the typography and waits until its family's shipped faces are
// registered and the theme draws with them.
inline bool useTypography(ThemeController& theme, const Typography& typography) {
  theme.setTypography(typography);
  if (typography.family == DesktopFontFamily::system) return true;
  return QTest::qWaitFor(
      [&] {
        return BundledFonts::instance().isReady(typography.family) &&
               AppTheme::fontFamiliesToDraw(theme.theme().fontFamily, theme.theme().fontFamilyFallback)
                       .value(0) == theme.theme().fontFamily.value_or(QString());
      },
      10000);
}

inline std::string describeTypography(const Typography& typography) {
  return "family " + std::to_string(static_cast<int>(typography.family)) + " weight " +
         std::to_string(static_cast<int>(typography.weight)) + " scale " +
         std::to_string(typography.textScale);
}

// A one-line label is wide enough for its text or shows it cut with "…".
inline bool fitsOrElides(const QLabel* label) {
  if (label->wordWrap() || label->text().endsWith(QChar(0x2026))) return true;
  return label->width() >= label->sizeHint().width();
}

// Every label and button inside `box` shows its whole text: no wrapped label
// lower than its lines, no one-line label narrower than its text unless it is
// elided, no button smaller than its text, nothing outside the box.
inline void expectNothingCut(QWidget* box, const std::string& where) {
  for (QLabel* label : box->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(box) || label->text().isEmpty()) continue;
    const int needed =
        label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    EXPECT_GE(label->height(), needed) << where << ": " << label->text().toStdString();
    EXPECT_TRUE(fitsOrElides(label)) << where << ": " << label->text().toStdString();
    EXPECT_TRUE(box->rect().contains(QRect(label->mapTo(box, QPoint()), label->size())))
        << where << ": " << label->text().toStdString();
  }
  for (QPushButton* button : box->findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(box)) continue;
    EXPECT_GE(button->height(), button->sizeHint().height())
        << where << ": " << button->text().toStdString();
    EXPECT_GE(button->width(), button->sizeHint().width())
        << where << ": " << button->text().toStdString();
    EXPECT_TRUE(box->rect().contains(QRect(button->mapTo(box, QPoint()), button->size())))
        << where << ": " << button->text().toStdString();
  }
}

}  // namespace vorn::testing
