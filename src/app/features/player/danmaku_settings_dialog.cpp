#include "app/features/player/danmaku_overlay.h"
#include "app/features/player/danmaku_settings_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <utility>

#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/fitting_scroll_area.h"
#include "app/ui/icon_button.h"
#include "app/ui/modal_overlay.h"
#include "platform/media/controls/controls_style.h"

namespace vorn {
namespace {

constexpr int kDialogWidth = 420;
constexpr double kLabelSize = 14;
constexpr double kHeadingSize = 14;
constexpr double kTitleSize = 17;

QLabel* textLabel(const QString& text, const ThemeController& theme, double size, int weight,
                  const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setThemedFont(label, theme, size, weight);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

struct ModeOption {
  DanmakuDisplayMode mode;
  const char* text;
  const char* name;
};
constexpr ModeOption kModes[] = {
    {DanmakuDisplayMode::all, "全部", "danmakuModeAll"},
    {DanmakuDisplayMode::scroll, "滚动", "danmakuModeScroll"},
    {DanmakuDisplayMode::top, "顶部", "danmakuModeTop"},
    {DanmakuDisplayMode::bottom, "底部", "danmakuModeBottom"},
};

struct TextOption {
  const char* value;
  const char* text;
  const char* name;
};
constexpr TextOption kColorModes[] = {{"real", "跟随弹幕", "danmakuColorReal"},
                                      {"random", "随机颜色", "danmakuColorRandom"},
                                      {"fixed", "固定颜色", "danmakuColorFixed"}};
constexpr TextOption kStrokeModes[] = {{"shadow", "阴影", "danmakuStrokeShadow"},
                                       {"stroke", "描边", "danmakuStrokeStroke"},
                                       {"none", "无", "danmakuStrokeNone"}};

}  // namespace

// ---- slider row ----

DanmakuSliderRow::DanmakuSliderRow(const ThemeController& theme, const QString& label,
                                   const QString& name, QWidget* parent)
    : QWidget(parent) {
  const AppThemeData& data = theme.theme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(textLabel(label, theme, kLabelSize, 400, data.colors.textPrimary, this));
  top->addStretch(1);
  value_ = textLabel({}, theme, kLabelSize, 400, data.colors.textSecondary, this);
  value_->setObjectName(name + QStringLiteral("Value"));
  top->addWidget(value_);
  column->addLayout(top);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(name);
  column->addWidget(slider_);
  connect(slider_, &QSlider::valueChanged, this, [this](int step) {
    // A copy: the handler rebuilds the dialog, which replaces it.
    const std::function<void(double)> handler = onChanged_;
    if (handler) handler(min_ + (max_ - min_) * step / divisions_);
  });
}

void DanmakuSliderRow::set(int divisions, std::function<void(double)> onChanged,
                           const QString& valueText, double max, double min, double value) {
  divisions_ = std::max(1, divisions);
  min_ = min;
  max_ = max;
  onChanged_ = std::move(onChanged);
  value_->setText(valueText);
  const QSignalBlocker quiet(slider_);
  slider_->setRange(0, divisions_);
  const double share = max > min ? (std::clamp(value, min, max) - min) / (max - min) : 0;
  slider_->setValue(int(std::lround(share * divisions_)));
  slider_->setEnabled(bool(onChanged_));
}

// ---- dialog ----

QString DanmakuSettingsDialog::speedText(double speed) {
  return QString::number(std::floor(speed * 10 + 0.5) / 10, 'f', 1) + u'x';
}

DanmakuSettingsDialog::DanmakuSettingsDialog(const ThemeController& theme,
                                             DanmakuSettings initial,
                                             DoubleNotifier* playerHeight, Confirm confirm,
                                             QWidget* parent)
    : QWidget(parent),
      theme_(theme),
      working_(std::move(initial)),
      playerHeight_(playerHeight),
      confirm_(std::move(confirm)) {
  setObjectName(QStringLiteral("danmakuSettingsDialog"));
  setFixedWidth(kDialogWidth);
  const AppThemeData& data = theme.theme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 16, 20, 16);

  auto* titleRow = new QHBoxLayout;
  auto* titleIcon = new QLabel(this);
  titleIcon->setPixmap(AppIcons::icon(AppIcon::film, data.colors.textPrimary, 20).pixmap(20, 20));
  titleRow->addWidget(titleIcon);
  titleRow->addWidget(
      textLabel(QStringLiteral("弹幕设置"), theme, kTitleSize, 700, data.colors.textPrimary, this));
  titleRow->addStretch(1);
  auto* close = new QPushButton(this);
  close->setObjectName(QStringLiteral("danmakuSettingsClose"));
  close->setIcon(AppIcons::icon(AppIcon::close, data.colors.textSecondary, 18));
  close->setFlat(true);
  close->setProperty("buttonRole", QStringLiteral("text"));
  connect(close, &QPushButton::clicked, this, &DanmakuSettingsDialog::closeRequested);
  titleRow->addWidget(close);
  outer->addLayout(titleRow);

  auto* scroll = new FittingScrollArea(this);
  scroll->setObjectName(QStringLiteral("danmakuSettingsScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);

  enabled_ = new QCheckBox(QStringLiteral("启用弹幕"), body);
  enabled_->setObjectName(QStringLiteral("danmakuEnabledSwitch"));
  connect(enabled_, &QCheckBox::toggled, this, [this](bool on) { change({.enabled = on}); });
  column->addWidget(enabled_);

  column->addWidget(heading(QStringLiteral("显示类型")));
  auto* grid = new QGridLayout;
  for (int index = 0; index < int(std::size(kModes)); ++index) {
    const ModeOption& option = kModes[index];
    QAbstractButton* button = choice(QString::fromUtf8(option.text),
                                     QString::fromLatin1(option.name), true,
                                     [this, mode = option.mode] { change({.displayMode = mode}); });
    grid->addWidget(button, index / 2, index % 2);
    modes_.emplace_back(option.mode, button);
  }
  column->addLayout(grid);

  speed_ = new DanmakuSliderRow(theme, QStringLiteral("滚动速度"),
                                QStringLiteral("danmakuSpeedSlider"), body);
  opacity_ = new DanmakuSliderRow(theme, QStringLiteral("透明度"),
                                  QStringLiteral("danmakuOpacitySlider"), body);
  fontSize_ = new DanmakuSliderRow(theme, QStringLiteral("字号"),
                                   QStringLiteral("danmakuFontSizeSlider"), body);
  fullscreenLines_ = new DanmakuSliderRow(theme, QStringLiteral("全屏行数"),
                                          QStringLiteral("danmakuFullscreenLinesSlider"), body);
  for (DanmakuSliderRow* row : {speed_, opacity_, fontSize_, fullscreenLines_}) {
    column->addWidget(row);
  }

  autoFill_ = new QCheckBox(QStringLiteral("小窗自动铺满"), body);
  autoFill_->setObjectName(QStringLiteral("danmakuAutoFillSwitch"));
  connect(autoFill_, &QCheckBox::toggled, this,
          [this](bool on) { change({.windowLines = on ? 0 : maxLines()}); });
  column->addWidget(autoFill_);
  maxLinesText_ = textLabel({}, theme, 12, 400, data.colors.textSecondary, body);
  maxLinesText_->setObjectName(QStringLiteral("danmakuMaxLinesText"));
  column->addWidget(maxLinesText_);
  windowLines_ = new DanmakuSliderRow(theme, QStringLiteral("小窗行数"),
                                      QStringLiteral("danmakuWindowLinesSlider"), body);
  column->addWidget(windowLines_);

  column->addWidget(heading(QStringLiteral("颜色模式")));
  auto* colours = new QHBoxLayout;
  for (const TextOption& option : kColorModes) {
    QAbstractButton* chip = choice(QString::fromUtf8(option.text),
                                   QString::fromLatin1(option.name), false,
                                   [this, value = QString::fromLatin1(option.value)] {
                                     change({.colorMode = value});
                                   });
    colours->addWidget(chip);
    colorModes_.emplace_back(QString::fromLatin1(option.value), chip);
  }
  colours->addStretch(1);
  column->addLayout(colours);

  column->addWidget(heading(QStringLiteral("描边模式")));
  auto* strokes = new QHBoxLayout;
  for (const TextOption& option : kStrokeModes) {
    QAbstractButton* chip = choice(QString::fromUtf8(option.text),
                                   QString::fromLatin1(option.name), false,
                                   [this, value = QString::fromLatin1(option.value)] {
                                     change({.strokeMode = value});
                                   });
    strokes->addWidget(chip);
    strokeModes_.emplace_back(QString::fromLatin1(option.value), chip);
  }
  strokes->addStretch(1);
  column->addLayout(strokes);
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("danmakuSettingsCancel"));
  cancel->setProperty("buttonRole", QStringLiteral("outlined"));
  connect(cancel, &QPushButton::clicked, this, &DanmakuSettingsDialog::closeRequested);
  auto* confirmButton = new QPushButton(QStringLiteral("确定"), this);
  confirmButton->setObjectName(QStringLiteral("danmakuSettingsConfirm"));
  connect(confirmButton, &QPushButton::clicked, this, &DanmakuSettingsDialog::confirm);
  actions->addWidget(cancel);
  actions->addWidget(confirmButton);
  outer->addLayout(actions);

  if (playerHeight_) {
    connect(playerHeight_, &DoubleNotifier::changed, this, &DanmakuSettingsDialog::refresh);
  }
  refresh();
}

QWidget* DanmakuSettingsDialog::heading(const QString& text) {
  const AppThemeData& data = theme_.theme();
  return textLabel(text, theme_, kHeadingSize, 700, data.colors.textPrimary, this);
}

QAbstractButton* DanmakuSettingsDialog::choice(const QString& text, const QString& name,
                                               bool radio, std::function<void()> onClick) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(name);
  button->setCheckable(true);
  button->setProperty("buttonRole", radio ? QStringLiteral("option") : QStringLiteral("chip"));
  connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
  return button;
}

// As the overlay counts them: for the size the text is drawn at under the window's text scale.
int DanmakuSettingsDialog::maxLines() const {
  const DanmakuSettings rows = DanmakuOverlay::rowSettingsFor(
      working_, DanmakuTypeface{QFont(), theme_.theme().typography.textScale});
  return rows.maxWindowLines(playerHeight_ ? playerHeight_->value() : 0);
}

void DanmakuSettingsDialog::change(const DanmakuSettings::Changes& changes) {
  working_ = working_.copyWith(changes);
  refresh();
}

void DanmakuSettingsDialog::refresh() {
  const int m = maxLines();
  {
    const QSignalBlocker quiet(enabled_);
    enabled_->setChecked(working_.enabled);
  }
  for (const auto& [mode, button] : modes_) {
    const bool selected = mode == working_.displayMode;
    button->setChecked(selected);
    setThemedFont(button, theme_, kLabelSize, selected ? 600 : 400);
  }
  speed_->set(6, [this](double value) { change({.speed = value}); },
              speedText(working_.speed), 2.0, 0.5, working_.speed);
  opacity_->set(8, [this](double value) { change({.opacity = value}); },
                QString::number(std::lround(working_.opacity * 100)) + u'%', 1.0, 0.2,
                working_.opacity);
  fontSize_->set(22, [this](double value) { change({.fontSize = value}); },
                 QString::number(std::lround(working_.fontSize)) + QStringLiteral(" px"), 30, 8,
                 working_.fontSize);
  fullscreenLines_->set(
      22, [this](double value) { change({.fullscreenLines = int(std::lround(value))}); },
      QString::number(working_.fullscreenLines) + QStringLiteral(" 行"), 23, 1,
      working_.fullscreenLines);
  {
    const QSignalBlocker quiet(autoFill_);
    autoFill_->setChecked(working_.windowLines == 0);
  }
  maxLinesText_->setText(QStringLiteral("当前播放器最多 %1 行").arg(m));
  const bool automatic = working_.windowLines == 0;
  std::function<void(double)> onLines;
  if (!automatic && m > 1) {
    onLines = [this](double value) { change({.windowLines = int(std::lround(value))}); };
  }
  windowLines_->set(std::max(m - 1, 1), std::move(onLines),
                    automatic ? QStringLiteral("自动（%1 行）").arg(m)
                              : QString::number(std::min(working_.windowLines, m)) +
                                    QStringLiteral(" 行"),
                    m, 1, automatic ? m : std::min(working_.windowLines, m));
  for (const auto& [value, chip] : colorModes_) chip->setChecked(value == working_.colorMode);
  for (const auto& [value, chip] : strokeModes_) chip->setChecked(value == working_.strokeMode);
}

void DanmakuSettingsDialog::confirm() {
  if (std::exchange(confirmed_, true)) return;
  if (confirm_) confirm_(working_);
  emit closeRequested();
}

QAbstractButton* makeDanmakuSettingsButton(const ThemeController& theme, QWidget* parent) {
  auto* button = new IconButton(AppIcon::settings, QStringLiteral("弹幕样式设置"), theme, 36, 20,
                                parent);
  button->setObjectName(QStringLiteral("danmakuSettingsButton"));
  button->setFixedIconColour(QColor::fromRgba(platform::controls_style::kButtonColor));
  return button;
}

QCoro::Task<std::optional<DanmakuSettings>> showDanmakuSettingsDialog(
    QWidget* host, const ThemeController& theme, DanmakuSettings shown,
    DoubleNotifier* playerHeight) {
  if (!host) co_return std::nullopt;
  auto* overlay = new ModalOverlay(host, theme, true, kDialogWidth);
  overlay->setObjectName(QStringLiteral("danmakuSettingsOverlay"));
  auto* layout = new QVBoxLayout(overlay->card());
  layout->setContentsMargins(0, 0, 0, 0);
  auto confirmed = std::make_shared<std::optional<DanmakuSettings>>();
  auto* dialog = new DanmakuSettingsDialog(
      theme, std::move(shown), playerHeight,
      [confirmed](DanmakuSettings value) { *confirmed = std::move(value); }, overlay->card());
  layout->addWidget(dialog);
  QObject::connect(dialog, &DanmakuSettingsDialog::closeRequested, overlay, &ModalOverlay::dismiss);
  overlay->open();
  co_await overlay->closed();
  co_return std::optional<DanmakuSettings>(*confirmed);
}

}  // namespace vorn
