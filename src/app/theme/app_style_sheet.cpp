// The style sheet and palette of a window's screens, from its theme.
#include <QApplication>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include "app/theme/app_theme.h"

namespace vorn {

namespace {

QString css(const QColor& color) { return AppTheme::cssColor(color); }

QString withAlpha(const QColor& color, double alpha) {
  QColor copy = color;
  copy.setAlphaF(alpha);
  return css(copy);
}

// "%(name)" placeholders replaced by the theme's colours.
QString fill(QString sheet, const AppThemeData& theme) {
  const QColor accent = QColor::fromRgba(AppTheme::kAccent);
  const QColor error = QColor::fromRgba(AppTheme::kError);
  const std::pair<const char*, QString> values[] = {
      {"%(background)", css(theme.palette.background)},
      {"%(surface)", css(theme.scheme.surface)},
      {"%(card)", css(theme.palette.card)},
      {"%(border)", css(theme.colors.borderColor)},
      {"%(divider)", css(theme.colors.dividerColor)},
      {"%(surfaceVariant)", css(theme.colors.surfaceVariant)},
      {"%(surfaceHighest)", css(theme.scheme.surfaceContainerHighest)},
      {"%(selectedNav)", css(theme.colors.selectedNavBackground)},
      {"%(textPrimary)", css(theme.colors.textPrimary)},
      {"%(textSecondary)", css(theme.colors.textSecondary)},
      {"%(textHint)", css(theme.colors.textHint)},
      {"%(accent)", css(accent)},
      {"%(accentHover)", css(accent.lighter(112))},
      {"%(error)", css(error)},
      {"%(primary)", css(theme.scheme.primary)},
      {"%(primarySoft)", withAlpha(theme.scheme.primary, 0.16)},
      {"%(errorContainer)", css(theme.scheme.errorContainer)},
      {"%(onErrorContainer)", css(theme.scheme.onErrorContainer)},
      {"%(scrollHandle)", withAlpha(theme.colors.textHint, 0.45)},
  };
  for (const auto& [name, value] : values) sheet.replace(QLatin1String(name), value);
  return sheet;
}

// Text areas carry their colours in the sheet: a widget that joins a window
// with a sheet keeps the palette it had at its first polish, which for one
// built before it was placed is the application's light palette.
//
// The notice that stands in for a web page where the build has no web engine
// is a plain label of the platform layer: its colour comes from here.
//
// A button draws no focus frame of the style: the window's WindowKeys draws the
// theme's focus mark over every control that Tab reaches.
//
// A ticked check box draws its mark (in the on-accent white) over the accent.
//
// Combo boxes drop a plain list (combobox-popup: 0): in the style's menu-like
// mode the list's frame takes the palette of a free-standing menu, the
// application's and not the window's, and draws light bars above and below
// the list that no rule of this sheet reaches.
const char* const kSheet = R"(
QToolTip { background: %(surfaceHighest); color: %(textPrimary); border: 1px solid %(border);
           padding: 4px 8px; border-radius: 6px; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }
QScrollBar::handle:vertical { background: %(scrollHandle); border-radius: 3px; min-height: 32px; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }
QScrollBar::handle:horizontal { background: %(scrollHandle); border-radius: 3px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QScrollArea { background: transparent; }
QScrollArea > QWidget > QWidget { background: transparent; }
QAbstractButton:focus { outline: none; }
QPushButton { background: %(accent); color: white; border: none; border-radius: 10px;
              padding: 12px 24px; }
QPushButton:hover { background: %(accentHover); }
QPushButton:disabled { background: %(surfaceVariant); color: %(textHint); }
QPushButton[buttonRole="text"] { background: transparent; color: %(primary); padding: 8px 12px; }
QPushButton[buttonRole="text"]:hover { background: %(surfaceVariant); }
QPushButton[buttonRole="outlined"] { background: transparent; color: %(textPrimary);
                                     border: 1px solid %(border); }
QPushButton[buttonRole="outlined"]:hover { background: %(surfaceVariant); }
QPushButton[buttonRole="danger"] { background: %(error); }
QPushButton[buttonRole="option"], QPushButton[buttonRole="chip"] { background: %(surfaceVariant);
  color: %(textPrimary); border: 1px solid %(border); padding: 8px 12px; }
QPushButton[buttonRole="chip"] { border-radius: 16px; padding: 6px 14px; }
QPushButton[buttonRole="option"]:hover, QPushButton[buttonRole="chip"]:hover {
  border-color: %(primary); }
QPushButton[buttonRole="option"]:checked, QPushButton[buttonRole="chip"]:checked {
  background: %(primarySoft); color: %(primary); border: 1px solid %(primary); }
QPlainTextEdit { background: %(surfaceVariant); color: %(textPrimary); border: 1px solid %(border);
  border-radius: 8px; selection-background-color: %(accent); selection-color: white; }
QPlainTextEdit:focus { border-color: %(accent); }
QCheckBox { color: %(textSecondary); spacing: 8px; }
QCheckBox::indicator { width: 14px; height: 14px; border: 2px solid %(textHint); border-radius: 4px;
  background: transparent; }
QCheckBox::indicator:hover { border-color: %(accent); }
QCheckBox::indicator:checked { border-color: %(accent); background: %(accent);
  image: url(:/assets/images/check_mark.svg); }
QRadioButton { color: %(textPrimary); spacing: 8px; }
QRadioButton::indicator { width: 12px; height: 12px; border: 2px solid %(textHint); border-radius: 8px;
  background: transparent; }
QRadioButton::indicator:hover { border-color: %(accent); }
QRadioButton::indicator:checked { border-color: %(accent);
  background: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
    stop: 0 %(accent), stop: 0.55 %(accent), stop: 0.6 transparent, stop: 1 transparent); }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: %(border); }
QLabel[textRole="secondary"] { color: %(textSecondary); }
QLabel[textRole="hint"] { color: %(textHint); }
#zelkDesktopApp, #mainScreen, #contentArea, #fallbackScreen, #fallbackBody, #playerWindowRoot {
  background: %(background); color: %(textPrimary); }
#fallbackTopBar, #fallbackBottomBar { background: %(surface); color: %(textPrimary); }
#fallbackTopBar { border-bottom: 1px solid %(border); }
#fallbackBottomBar { border-top: 1px solid %(border); }
#fallbackBanner { background: %(errorContainer); color: %(onErrorContainer); padding: 10px 16px; }
#webViewStandIn { color: %(textPrimary); }
#searchFilters QComboBox { background: %(surfaceVariant); color: %(textPrimary);
  border: 1px solid %(border); border-radius: 8px; padding: 4px 28px 4px 12px; min-height: 20px; }
#searchFilters QComboBox:hover, #searchFilters QComboBox:on { border-color: %(accent); }
#searchFilters QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;
  width: 24px; border: none; background: transparent; }
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;
  width: 24px; border: none; background: transparent; }
QComboBox QAbstractItemView { background: %(surfaceVariant); color: %(textPrimary);
  border: 1px solid %(border); outline: 0;
  selection-background-color: %(selectedNav); selection-color: %(textPrimary); }
QComboBoxPrivateContainer { background: %(surfaceVariant); border: none; }
#searchFilters QComboBox QAbstractItemView { padding: 4px; }
QMenu { background: %(surfaceHighest); color: %(textPrimary); border: 1px solid %(border);
        padding: 4px; }
QMenu::item { padding: 6px 20px; border-radius: 6px; }
QMenu::item:selected { background: %(selectedNav); }
QMenu::item:disabled { color: %(textHint); }
QMenu::separator { height: 1px; background: %(border); margin: 4px 8px; }
)";

// The window's font is the application's too. Windows of their own (the player's
// dialogs, menus, tool tips, drop-down lists) start from the application's font, not
// their parent's; and the application's font replaces the fonts the system gives
// some widget classes of its own (under Windows: menus, message boxes, item views,
// tool tips, in the system's face and size), which such a widget would otherwise
// take over the font of the window it sits in.
void useAsApplicationFont(const QFont& font) {
  if (QApplication::font() != font) QApplication::setFont(font);
}

// Under a style sheet a widget takes its parent's font when it is polished, and a
// later font of its window does not reach it. Polished again, from the window down,
// every widget without a font of its own takes the new one (the ones with their own
// follow the theme themselves).
void passFontDown(QWidget* window) {
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->testAttribute(Qt::WA_SetFont) || !widget->testAttribute(Qt::WA_StyleSheet)) continue;
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
  }
}

}  // namespace

QString AppTheme::cssColor(const QColor& color) {
  if (color.alpha() == 255) return color.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

QString AppTheme::styleSheet(const AppThemeData& theme) {
  return fill(QString::fromUtf8(kSheet), theme);
}

QPalette AppTheme::qtPalette(const AppThemeData& theme) {
  QPalette palette;
  const QColor accent = QColor::fromRgba(kAccent);
  palette.setColor(QPalette::Window, theme.palette.background);
  palette.setColor(QPalette::WindowText, theme.colors.textPrimary);
  palette.setColor(QPalette::Base, theme.colors.surfaceVariant);
  palette.setColor(QPalette::AlternateBase, theme.palette.card);
  palette.setColor(QPalette::Text, theme.colors.textPrimary);
  palette.setColor(QPalette::PlaceholderText, theme.colors.textHint);
  palette.setColor(QPalette::Button, theme.colors.surfaceVariant);
  palette.setColor(QPalette::ButtonText, theme.colors.textPrimary);
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, theme.scheme.surfaceContainerHighest);
  palette.setColor(QPalette::ToolTipText, theme.colors.textPrimary);
  palette.setColor(QPalette::Link, accent);
  palette.setColor(QPalette::Mid, theme.colors.borderColor);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, theme.colors.textHint);
  palette.setColor(QPalette::Disabled, QPalette::Text, theme.colors.textHint);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, theme.colors.textHint);
  return palette;
}

void AppTheme::applyToWindow(QWidget* root, const AppThemeData& theme) {
  const QPalette palette = qtPalette(theme);
  const QFont font = theme.font(theme.text.bodyMedium);
  const QString sheet = styleSheet(theme);
  QWidget* window = root->window();
  const bool newFont = window->font() != font;
  window->setPalette(palette);
  window->setFont(font);
  if (window->styleSheet() != sheet) window->setStyleSheet(sheet);
  useAsApplicationFont(font);
  if (newFont) passFontDown(window);
  if (window == root) return;
  root->setPalette(palette);
  root->setFont(font);
  if (root->styleSheet() != sheet) root->setStyleSheet(sheet);
}

}  // namespace vorn
