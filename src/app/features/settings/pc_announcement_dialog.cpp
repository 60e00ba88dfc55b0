#include "app/features/settings/pc_announcement_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/flow_layout.h"
#include "app/ui/icon_button.h"
#include "app/ui/dialog_parts.h"
#include "app/ui/modal_overlay.h"

namespace vorn {

namespace {

constexpr int kTickMs = 1000;

QColor accentOf(const QString& type) {
  return QColor::fromRgba(type == QStringLiteral("emergency") ? AppTheme::kError : AppTheme::kAccent);
}

AppIcon iconOf(const QString& type) {
  if (type == QStringLiteral("emergency")) return AppIcon::close;
  if (type == QStringLiteral("upgrade")) return AppIcon::refresh;
  return AppIcon::notifications;
}


QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

PCAnnouncementDialog::PCAnnouncementDialog(PCAnnouncementConfig announcement,
                                           const ThemeController& theme, Clock now,
                                           QWidget* parent)
    : QWidget(parent), announcement_(std::move(announcement)), now_(std::move(now)) {
  setObjectName(QStringLiteral("announcementDialogContent"));
  setMaximumSize(metrics::kAnnouncementDialogMaxWidth, metrics::kAnnouncementDialogMaxHeight);
  const AppThemeData& data = theme.theme();
  const QColor accent = accentOf(announcement_.maintenanceType);
  useTextColour(this, data);
  auto* column = new QVBoxLayout(this);
  const int padding = metrics::kNoticeDialogPadding;
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(14);

  auto* header = new QHBoxLayout;
  auto* tile = new QLabel(this);
  tile->setFixedSize(44, 44);
  tile->setAlignment(Qt::AlignCenter);
  tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(accent.name()));
  tile->setPixmap(AppIcons::icon(iconOf(announcement_.maintenanceType), Qt::white, 24).pixmap(24));
  header->addWidget(tile);
  auto* titles = new QVBoxLayout;
  QLabel* type = dialogLabel(typeLabel(announcement_.maintenanceType),
                       QStringLiteral("announcementDialogType"), data.font(12, 700), this);
  type->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
  titles->addWidget(type);
  titles->addWidget(dialogLabel(announcement_.title, QStringLiteral("announcementDialogTitle"),
                          data.font(20, 700), this));
  header->addLayout(titles, 1);
  if (announcement_.allowDismiss) {
    auto* close = new IconButton(AppIcon::close, QStringLiteral("关闭公告"), theme, 32, 18, this);
    close->setObjectName(QStringLiteral("announcementDialogClose"));
    connect(close, &QAbstractButton::clicked, this, &PCAnnouncementDialog::closeRequested);
    header->addWidget(close, 0, Qt::AlignTop);
  }
  column->addLayout(header);

  auto* middle = new QWidget;
  auto* middleColumn = new QVBoxLayout(middle);
  middleColumn->setContentsMargins(0, 0, 0, 0);
  QLabel* message = dialogLabel(announcement_.message, QStringLiteral("announcementDialogMessage"),
                          data.font(data.dialogContent), middle);
  message->setStyleSheet(
      QStringLiteral("border-left: 3px solid %1; padding-left: 10px;").arg(accent.name()));
  middleColumn->addWidget(message);
  if (!announcement_.affectedFeatures.isEmpty()) {
    QLabel* heading = dialogLabel(QStringLiteral("影响范围"), QStringLiteral("announcementDialogAffected"),
                            data.font(data.text.titleSmall), middle);
    heading->setStyleSheet(
        QStringLiteral("border-bottom: 1px solid %1;").arg(data.colors.dividerColor.name()));
    middleColumn->addWidget(heading);
    auto* chips = new QWidget(middle);
    auto* flow = new FlowLayout(chips, 6);
    for (const QString& feature : announcement_.affectedFeatures) {
      QLabel* chip = dialogLabel(feature, QStringLiteral("announcementDialogChip"),
                           data.font(data.text.labelSmall), chips);
      chip->setWordWrap(false);
      chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;")
                              .arg(data.colors.surfaceVariant.name()));
      flow->addWidget(chip);
    }
    middleColumn->addWidget(chips);
  }
  middleColumn->addStretch(1);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(middle);
  seeThrough(scroll, middle);
  column->addWidget(scroll, 1);

  recompute();
  if (announcement_.showCountdown && announcement_.endTime) {
    countdown_ = dialogLabel(countdownText(), QStringLiteral("announcementDialogCountdown"),
                       data.font(data.text.bodyMedium), this);
    column->addWidget(countdown_);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
      recompute();
      countdown_->setText(countdownText());
    });
    timer_->start(kTickMs);
  }

  auto* button = new QPushButton(announcement_.buttonText, this);
  button->setObjectName(QStringLiteral("announcementDialogButton"));
  button->setFixedHeight(metrics::kAnnouncementButtonHeight);
  button->setEnabled(announcement_.allowDismiss);
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px; }"
                                       "QPushButton:disabled { background: %2; }")
                            .arg(accent.name(), data.colors.surfaceVariant.name()));
  connect(button, &QAbstractButton::clicked, this, &PCAnnouncementDialog::closeRequested);
  column->addWidget(button);
}

QString PCAnnouncementDialog::typeLabel(const QString& maintenanceType) {
  if (maintenanceType == QStringLiteral("emergency")) return QStringLiteral("紧急通知");
  if (maintenanceType == QStringLiteral("upgrade")) return QStringLiteral("系统升级");
  return QStringLiteral("服务公告");
}

QString PCAnnouncementDialog::countdownText(qint64 remainingMs) {
  if (remainingMs <= 0) return QStringLiteral("维护即将结束");
  const qint64 seconds = remainingMs / 1000;
  const qint64 minutes = seconds / 60;
  const qint64 hours = minutes / 60;
  const qint64 days = hours / 24;
  if (days > 0) {
    return QStringLiteral("预计还剩 %1 天 %2 小时").arg(days).arg(hours - days * 24);
  }
  return QStringLiteral("预计还剩 ") + twoDigits(hours) + QLatin1Char(':') +
         twoDigits(minutes - hours * 60) + QLatin1Char(':') + twoDigits(seconds - minutes * 60);
}

bool PCAnnouncementDialog::isCountingDown() const { return timer_ && timer_->isActive(); }

QString PCAnnouncementDialog::countdownText() const { return countdownText(remainingMs_); }

void PCAnnouncementDialog::recompute() {
  if (!announcement_.endTime) return;
  remainingMs_ = now_().msecsTo(*announcement_.endTime);
}

QCoro::Task<void> showAnnouncementDialog(QWidget* host, const ThemeController& theme,
                                         PCAnnouncementConfig announcement) {
  if (!host) co_return;
  // Escape and a click beside it close it only when the announcement allows.
  auto* overlay = new ModalOverlay(host, theme, true, metrics::kAnnouncementDialogMaxWidth);
  overlay->setObjectName(QStringLiteral("announcementDialog"));
  auto* dialog = new PCAnnouncementDialog(std::move(announcement), theme,
                                          &QDateTime::currentDateTime, overlay->card());
  auto* layout = new QVBoxLayout(overlay->card());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dialog);
  overlay->setEscapeAllowed([dialog] { return dialog->allowsDismiss(); });
  QObject::connect(dialog, &PCAnnouncementDialog::closeRequested, overlay, &ModalOverlay::dismiss);
  overlay->open();
  co_await overlay->closed();
}

}  // namespace vorn
