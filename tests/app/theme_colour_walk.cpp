#include "app/theme_colour_walk.h"

#include <cmath>

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include "app/theme/app_theme.h"

namespace vorn::testing {

namespace {

void addWalkColour(ThemeColourSet& set, const QColor& colour) {
  if (colour.isValid()) set.insert(colour.rgb() & 0xFFFFFF);
}

void addWalkTextStyles(ThemeColourSet& set, const AppThemeData& theme) {
  const TextTheme& t = theme.text;
  for (const TextStyle* style :
       {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge, &t.headlineMedium,
        &t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall, &t.bodyLarge, &t.bodyMedium,
        &t.bodySmall, &t.labelLarge, &t.labelMedium, &t.labelSmall, &theme.appBarTitle,
        &theme.dialogTitle, &theme.dialogContent, &theme.inputHint}) {
    addWalkColour(set, style->color);
  }
}

// Every colour a theme is made of.
ThemeColourSet coloursOfTheme(const AppThemeData& theme) {
  ThemeColourSet set;
  const ThemePalette& p = theme.palette;
  for (const QColor* c : {&p.background, &p.border, &p.card, &p.divider, &p.sidebarBackground,
                          &p.selectedNavBackground, &p.surface, &p.surfaceVariant, &p.textHint,
                          &p.textPrimary, &p.textSecondary}) {
    addWalkColour(set, *c);
  }
  const DesktopThemeColors& d = theme.colors;
  for (const QColor* c : {&d.sidebarBackground, &d.selectedNavBackground, &d.textPrimary,
                          &d.textSecondary, &d.textHint, &d.borderColor, &d.dividerColor,
                          &d.surfaceVariant}) {
    addWalkColour(set, *c);
  }
  const ColorScheme& s = theme.scheme;
  for (const QColor* c :
       {&s.primary, &s.onPrimary, &s.primaryContainer, &s.onPrimaryContainer, &s.secondary,
        &s.onSecondary, &s.secondaryContainer, &s.onSecondaryContainer, &s.tertiary, &s.onTertiary,
        &s.tertiaryContainer, &s.onTertiaryContainer, &s.error, &s.onError, &s.errorContainer,
        &s.onErrorContainer, &s.surface, &s.onSurface, &s.surfaceVariant, &s.onSurfaceVariant,
        &s.surfaceContainerLowest, &s.surfaceContainerLow, &s.surfaceContainer,
        &s.surfaceContainerHigh, &s.surfaceContainerHighest, &s.surfaceDim, &s.surfaceBright,
        &s.outline, &s.outlineVariant, &s.shadow, &s.scrim, &s.inverseSurface, &s.onInverseSurface,
        &s.inversePrimary, &s.surfaceTint}) {
    addWalkColour(set, *c);
  }
  addWalkTextStyles(set, theme);
  for (QRgb shared : {AppTheme::kAccent, AppTheme::kAccentViolet, AppTheme::kError, AppTheme::kOnAccent}) {
    addWalkColour(set, QColor::fromRgba(shared));
  }
  return set;
}

// The colours a style sheet or a rich text names: #rrggbb, #aarrggbb, rgb(…) and rgba(…).
ThemeColourSet coloursNamedIn(const QString& text) {
  ThemeColourSet found;
  static const QRegularExpression hex(QStringLiteral("#([0-9a-fA-F]{8}|[0-9a-fA-F]{6})\\b"));
  for (auto it = hex.globalMatch(text); it.hasNext();) {
    const QString digits = it.next().captured(1);
    found.insert(digits.right(6).toUInt(nullptr, 16));
  }
  static const QRegularExpression rgb(
      QStringLiteral("rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
  for (auto it = rgb.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    found.insert(qRgb(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()) &
                 0xFFFFFF);
  }
  return found;
}

// The colours of a palette set on the widget itself (one its style sheet sets aside).
ThemeColourSet coloursInOwnPalette(const QWidget* widget) {
  ThemeColourSet found;
  if (!widget->testAttribute(Qt::WA_SetPalette) || !widget->styleSheet().isEmpty()) return found;
  const QPalette& palette = widget->palette();
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto colourRole = static_cast<QPalette::ColorRole>(role);
    if (palette.isBrushSet(QPalette::Active, colourRole)) {
      found.insert(palette.color(QPalette::Active, colourRole).rgb() & 0xFFFFFF);
    }
  }
  return found;
}

ThemeColourSet coloursInRichText(const QWidget* widget) {
  const auto* label = qobject_cast<const QLabel*>(widget);
  if (!label || label->textFormat() != Qt::RichText) return {};
  return coloursNamedIn(label->text());
}

QString describeWalkedWidget(const QWidget* widget) {
  QString path;
  for (const QWidget* w = widget; w && path.count(QLatin1Char('<')) < 3; w = w->parentWidget()) {
    if (!w->objectName().isEmpty() || w == widget) {
      path += QStringLiteral(" <%1 %2>").arg(QString::fromLatin1(w->metaObject()->className()),
                                             w->objectName());
    }
  }
  return path.trimmed();
}

}  // namespace

ThemeColourSet coloursOnlyIn(const AppThemeData& from, const AppThemeData& to) {
  ThemeColourSet only = coloursOfTheme(from);
  for (QRgb colour : coloursOfTheme(to)) only.erase(colour);
  for (QRgb colour : coloursNamedIn(AppTheme::styleSheet(to))) only.erase(colour);
  const QPalette palette = AppTheme::qtPalette(to);
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      only.erase(palette.color(static_cast<QPalette::ColorGroup>(group),
                               static_cast<QPalette::ColorRole>(role)).rgb() & 0xFFFFFF);
    }
  }
  return only;
}

QStringList widgetsNamingColours(QWidget* window, const ThemeColourSet& colours) {
  QStringList found;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    QStringList where;
    const auto note = [&](const ThemeColourSet& named, const char* kind) {
      for (QRgb colour : named) {
        if (colours.count(colour)) {
          where << QStringLiteral("%1 %2").arg(QString::fromLatin1(kind), QColor(colour).name());
        }
      }
    };
    note(coloursNamedIn(widget->styleSheet()), "sheet");
    note(coloursInOwnPalette(widget), "palette");
    note(coloursInRichText(widget), "text");
    if (!where.isEmpty()) {
      found << describeWalkedWidget(widget) + QStringLiteral(": ") + where.join(QStringLiteral(", "));
    }
  }
  return found;
}

std::vector<OwnFontRecord> widgetsWithOwnFont(QWidget* window) {
  std::vector<OwnFontRecord> found;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->testAttribute(Qt::WA_SetFont) || widget->font().pixelSize() <= 0) continue;
    found.push_back({widget, describeWalkedWidget(widget), widget->font().pixelSize()});
  }
  return found;
}

QStringList fontsLeftBehind(const std::vector<OwnFontRecord>& before, const QString& family,
                            double scale) {
  QStringList found;
  for (const OwnFontRecord& record : before) {
    if (!record.widget) continue;
    const QFont font = record.widget->font();
    const QStringList families = font.families();
    const bool familyFollowed = !families.isEmpty() && families.first() == family;
    const double expected = record.pixelSize * scale;
    const bool sizeFollowed = std::abs(font.pixelSize() - expected) <= 1.0 + scale / 2;
    if (!familyFollowed || !sizeFollowed) {
      found << QStringLiteral("%1: %2 %3px (was %4px)")
                   .arg(record.description, families.value(0))
                   .arg(font.pixelSize())
                   .arg(record.pixelSize);
    }
  }
  return found;
}

std::vector<FontRecord> widgetsWithFont(QWidget* window) {
  std::vector<FontRecord> found;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // The toolkit's own parts (a scroll area's viewport and bars) draw no text.
    if (widget->objectName().startsWith(QLatin1String("qt_"))) continue;
    const QFont font = widget->font();
    QString description = describeWalkedWidget(widget);
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty()) {
      description += QStringLiteral(" \"%1\"").arg(label->text().left(20));
    }
    found.push_back({widget, description, font.pixelSize(), font.weight()});
  }
  return found;
}

QStringList fontsOffTheSettings(const std::vector<FontRecord>& before, const QString& family,
                                double scale, DesktopFontWeight weight) {
  QStringList found;
  for (const FontRecord& record : before) {
    if (!record.widget) continue;
    const QFont font = record.widget->font();
    const QString first = font.families().value(0);
    const double expected = record.pixelSize * scale;
    const bool sized = record.pixelSize > 0 && std::abs(font.pixelSize() - expected) <= 1.0 + scale / 2;
    const int shifted = AppTheme::fontWeightFor(record.weight, weight);
    if (first != family || !sized || font.weight() != shifted) {
      found << QStringLiteral("%1: %2 %3px weight %4 (was %5px weight %6)")
                   .arg(record.description, first)
                   .arg(font.pixelSize())
                   .arg(font.weight())
                   .arg(record.pixelSize)
                   .arg(record.weight);
    }
  }
  return found;
}

QStringList fontsOffTheSettingsOnceSettled(const std::vector<FontRecord>& before,
                                           DesktopFontScale scale, DesktopFontFamily family,
                                           DesktopFontWeight weight) {
  QStringList found;
  const auto settled = [&] {
    found = fontsOffTheSettings(before, *AppTheme::fontFamilyOf(family), infoOf(scale).factor,
                                weight);
    return found.isEmpty();
  };
  QTest::qWaitFor(settled, 10000);
  return found;
}

}  // namespace vorn::testing
