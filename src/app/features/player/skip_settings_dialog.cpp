#include "app/features/player/skip_settings_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/features/player/player_bar_icons.h"
#include "app/theme/player_dialog_colors.h"
#include "app/theme/player_window_metrics.h"
#include "app/theme/themed_widget.h"

namespace vorn {

namespace colors = player_dialog_colors;

namespace {

using metrics::kPlayerDialogCloseIcon;
using metrics::kPlayerDialogPaddingX;
using metrics::kPlayerDialogPaddingY;
using metrics::kPlayerDialogTitleIcon;

constexpr int kSkipSliderMax = 300;

QString skipDialogStyleSheet() {
  return QStringLiteral(
             "QLabel { color: %1; }"
             "QLabel[role=\"muted\"] { color: %2; }"
             "QCheckBox { color: %1; }"
             "QPushButton { color: %1; background: transparent; border: none; padding: 6px 12px; }"
             "QPushButton#skipSettingsSave { background: %3; border-radius: 6px; }"
             "QPushButton#skipSettingsSave:disabled { background: %4; }")
      .arg(colors::css(colors::kText), colors::css(colors::kMutedText),
           colors::css(colors::kAccent), colors::css(colors::kAccentDisabled));
}

}  // namespace

QString SkipSettingsDialog::timeText(int seconds) {
  if (seconds == 0) return QStringLiteral("关闭");
  if (seconds < 60) return QString::number(seconds) + QStringLiteral("秒");
  if (seconds % 60 == 0) return QString::number(seconds / 60) + QStringLiteral("分钟");
  return QString::number(seconds / 60) + QStringLiteral("分") + QString::number(seconds % 60) +
         QStringLiteral("秒");
}

SkipSettingsDialog::SkipSettingsDialog(const ThemeController* theme, int openingSeconds,
                                       int endingSeconds, bool autoSkip, Confirm confirm,
                                       QWidget* parent)
    : QWidget(parent),
      confirm_(std::move(confirm)),
      openingSeconds_(openingSeconds),
      endingSeconds_(endingSeconds),
      autoSkip_(autoSkip) {
  setObjectName(QStringLiteral("skipSettingsDialog"));
  setStyleSheet(skipDialogStyleSheet());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPlayerDialogPaddingX, kPlayerDialogPaddingY, kPlayerDialogPaddingX,
                             kPlayerDialogPaddingY);
  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(playerBarIcon(PlayerBarIcon::tune, kPlayerDialogTitleIcon)
                      .pixmap(kPlayerDialogTitleIcon, kPlayerDialogTitleIcon));
  auto* title = new QLabel(QStringLiteral("跳过片头片尾"), this);
  title->setObjectName(QStringLiteral("skipSettingsTitle"));
  if (theme) setThemedFont(title, *theme, metrics::kPlayerDialogTitleSize,
                           metrics::kPlayerDialogTitleWeight);
  auto* close =
      new QPushButton(playerBarIcon(PlayerBarIcon::close, kPlayerDialogCloseIcon), QString(), this);
  close->setObjectName(QStringLiteral("skipSettingsClose"));
  titleRow->addWidget(icon);
  titleRow->addWidget(title, 1);
  titleRow->addWidget(close);
  layout->addLayout(titleRow);
  connect(close, &QPushButton::clicked, this, &SkipSettingsDialog::closeRequested);

  layout->addWidget(section(QStringLiteral("片头"), QStringLiteral("skipOpening"), &openingSeconds_));
  layout->addWidget(section(QStringLiteral("片尾"), QStringLiteral("skipEnding"), &endingSeconds_));

  auto* autoRow = new QHBoxLayout;
  autoRow->addWidget(new QLabel(QStringLiteral("自动跳过"), this), 1);
  autoSwitch_ = new QCheckBox(this);
  autoSwitch_->setObjectName(QStringLiteral("skipSettingsAuto"));
  autoRow->addWidget(autoSwitch_);
  layout->addLayout(autoRow);
  connect(autoSwitch_, &QCheckBox::toggled, this, [this](bool on) {
    autoSkip_ = on;
    refresh();
  });
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("skipSettingsNotice"));
  notice_->setProperty("role", QStringLiteral("muted"));
  layout->addWidget(notice_);

  auto* actions = new QHBoxLayout;
  auto* reset = new QPushButton(QStringLiteral("重置默认"), this);
  reset->setObjectName(QStringLiteral("skipSettingsReset"));
  auto* save = new QPushButton(QStringLiteral("保存"), this);
  save->setObjectName(QStringLiteral("skipSettingsSave"));
  actions->addWidget(reset);
  actions->addStretch();
  actions->addWidget(save);
  layout->addLayout(actions);
  connect(reset, &QPushButton::clicked, this, [this] {
    const VideoSkipSettings defaults;
    openingSeconds_ = defaults.openingSeconds;
    endingSeconds_ = defaults.endingSeconds;
    autoSkip_ = defaults.autoSkipOpening && defaults.autoSkipEnding;
    refresh();
  });
  connect(save, &QPushButton::clicked, this, &SkipSettingsDialog::confirm);
  refresh();
}

QWidget* SkipSettingsDialog::section(const QString& title, const QString& name, int* seconds) {
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, metrics::kSkipDialogSectionGap, 0, 0);
  layout->addWidget(new QLabel(title, box));
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("跳过时间"), box);
  label->setProperty("role", QStringLiteral("muted"));
  auto* value = new QLabel(box);
  value->setObjectName(name + QStringLiteral("Text"));
  row->addWidget(label, 1);
  row->addWidget(value);
  layout->addLayout(row);
  auto* slider = new QSlider(Qt::Horizontal, box);
  slider->setObjectName(name + QStringLiteral("Slider"));
  slider->setRange(0, kSkipSliderMax);
  slider->setSingleStep(1);
  layout->addWidget(slider);
  connect(slider, &QSlider::valueChanged, this, [this, seconds](int changed) {
    *seconds = changed;
    refresh();
  });
  if (seconds == &openingSeconds_) {
    openingText_ = value;
    openingSlider_ = slider;
  } else {
    endingText_ = value;
    endingSlider_ = slider;
  }
  return box;
}

VideoSkipSettings SkipSettingsDialog::workingCopy() const {
  return VideoSkipSettings{openingSeconds_, endingSeconds_, autoSkip_, autoSkip_};
}

void SkipSettingsDialog::refresh() {
  openingText_->setText(timeText(openingSeconds_));
  endingText_->setText(timeText(endingSeconds_));
  // A stored length above the slider's end keeps its value until the slider moves.
  const QSignalBlocker openingBlock(openingSlider_);
  openingSlider_->setValue(std::min(openingSeconds_, kSkipSliderMax));
  const QSignalBlocker endingBlock(endingSlider_);
  endingSlider_->setValue(std::min(endingSeconds_, kSkipSliderMax));
  const QSignalBlocker switchBlock(autoSwitch_);
  autoSwitch_->setChecked(autoSkip_);
  notice_->setText(autoSkip_ ? QStringLiteral("开启后播放时将自动跳过片头和片尾")
                             : QStringLiteral("关闭后仅显示跳过按钮，需手动点击"));
}

void SkipSettingsDialog::confirm() {
  if (std::exchange(confirmed_, true)) return;
  if (confirm_) confirm_(workingCopy());
  emit closeRequested();
}

}  // namespace vorn
