#include "app/features/settings/theme_settings_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/theme/theme_metrics.h"
#include "app/utils/safe_error.h"
#include "app/ui/fitting_scroll_area.h"
#include "platform/async/alive_token.h"

namespace vorn {

namespace {

struct Choice {
  ThemeMode mode;
  const char* label;
  AppIcon icon;
  const char* name;
};

constexpr Choice kChoices[] = {{ThemeMode::light, "日间", AppIcon::sun, "themeChoiceLight"},
                               {ThemeMode::dark, "深色", AppIcon::moon, "themeChoiceDark"},
                               {ThemeMode::system, "跟随系统", AppIcon::settings, "themeChoiceSystem"}};

// The entries' own font, the window's body text: a font set on them follows
// every text size change even where a style sheet between them and the
// window would keep the window's font from reaching them.
void settingsEntryFont(QWidget* widget, const ThemeController& theme) {
  setThemedFont(widget, theme, [](const AppThemeData& now) { return now.font(now.text.bodyMedium); });
}

}  // namespace

ThemeSettingsDialog::ThemeSettingsDialog(Inputs inputs, const ThemeController& theme,
                                         QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), selected_(inputs_.initialMode) {
  setObjectName(QStringLiteral("themeSettingsContent"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 16);
  auto* title = new QLabel(QStringLiteral("设置"), this);
  setThemedFont(title, theme, [](const AppThemeData& now) { return now.font(now.dialogTitle); });
  setThemedLabelColor(title, theme, &DesktopThemeColors::textPrimary);
  outer->addWidget(title);
  auto* body = new QWidget;
  body->setFixedWidth(metrics::kSettingsDialogWidth);
  // Entries read from the left edge, like the heading above them.
  body->setStyleSheet(QStringLiteral("QPushButton { text-align: left; }"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  auto* heading = new QLabel(QStringLiteral("主题外观"), body);
  setThemedFont(heading, theme, [](const AppThemeData& now) { return now.font(now.text.titleSmall); });
  setThemedLabelColor(heading, theme, &DesktopThemeColors::textPrimary);
  column->addWidget(heading);
  for (const Choice& choice : kChoices) {
    auto* row = new QPushButton(QString::fromUtf8(choice.label), body);
    setThemedIcon(row, theme, choice.icon, &DesktopThemeColors::textSecondary, 20);
    row->setObjectName(QString::fromLatin1(choice.name));
    settingsEntryFont(row, theme);
    row->setProperty("buttonRole", QStringLiteral("text"));
    row->setCheckable(true);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->addStretch(1);
    auto* radio = new QRadioButton(row);
    radio->setObjectName(QString::fromLatin1(choice.name) + QStringLiteral("Radio"));
    radio->setAutoExclusive(false);
    rowLayout->addWidget(radio);
    const ThemeMode mode = choice.mode;
    connect(row, &QAbstractButton::clicked, this, [this, mode] { selectMode(mode); });
    connect(radio, &QAbstractButton::clicked, this, [this, mode] { selectMode(mode); });
    column->addWidget(row);
    rows_.push_back(row);
    radios_.emplace_back(mode, radio);
  }
  auto* divider = new QFrame(body);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto* clear = new QPushButton(QStringLiteral("清理缓存"), body);
  setThemedIcon(clear, theme, AppIcon::refresh, &DesktopThemeColors::textSecondary, 20);
  clear->setObjectName(QStringLiteral("settingsClearCache"));
  settingsEntryFont(clear, theme);
  clear->setProperty("buttonRole", QStringLiteral("text"));
  clear->setToolTip(QStringLiteral("清理图片缓存和更新临时文件"));
  connect(clear, &QAbstractButton::clicked, this, [this] {
    if (inputs_.clearCache) inputs_.clearCache();
  });
  column->addWidget(clear);
  auto* subtitle = new QLabel(QStringLiteral("清理图片缓存和更新临时文件"), body);
  setThemedFont(subtitle, theme, [](const AppThemeData& now) { return now.font(now.text.bodySmall); });
  setThemedLabelColor(subtitle, theme, &DesktopThemeColors::textSecondary);
  column->addWidget(subtitle);
  clearCache_ = clear;
  error_ = new QLabel(body);
  error_->setObjectName(QStringLiteral("themeSettingsError"));
  error_->setWordWrap(true);
  settingsEntryFont(error_, theme);
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppTheme::kError).name()));
  error_->hide();
  column->addWidget(error_);
  auto* scroll = new FittingScrollArea(this);
  scroll->setObjectName(QStringLiteral("themeSettingsScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMaximumHeight(metrics::kSettingsDialogMaxHeight);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("themeSettingsClose"));
  settingsEntryFont(close, theme);
  close->setProperty("buttonRole", QStringLiteral("text"));
  connect(close, &QAbstractButton::clicked, this, &ThemeSettingsDialog::closeRequested);
  actions->addWidget(close);
  close_ = close;
  outer->addLayout(actions);
  refresh();
}

void ThemeSettingsDialog::refresh() {
  for (std::size_t i = 0; i < radios_.size(); ++i) {
    const bool selected = radios_[i].first == selected_;
    radios_[i].second->setChecked(selected);
    radios_[i].second->setEnabled(!busy_);
    rows_[i]->setChecked(selected);
    rows_[i]->setEnabled(!busy_);
  }
  clearCache_->setEnabled(!busy_);
  close_->setEnabled(!busy_);
}

QCoro::Task<void> ThemeSettingsDialog::selectMode(ThemeMode mode) {
  if (busy_ || mode == selected_) {
    refresh();  // a click on the selected row leaves it checked
    co_return;
  }
  const platform::AliveToken alive = lifetime_.token();
  const ThemeMode previous = selected_;
  selected_ = mode;
  busy_ = true;
  error_->hide();
  refresh();
  if (!inputs_.select) co_return;
  try {
    auto applying = inputs_.select(mode);
    co_await std::move(applying);
  } catch (...) {
    // Left busy, the dialog could never be used again: say why and go on.
    if (!alive.alive()) co_return;
    busy_ = false;
    selected_ = previous;
    error_->setText(safeErrorMessage(std::current_exception(), SafeErrorKind::unknown,
                                     QStringLiteral("主题切换失败，请稍后重试")));
    error_->show();
    refresh();
  }
}

}  // namespace vorn
