#include "app/features/settings/pc_update_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/dialog_parts.h"
#include "app/ui/modal_overlay.h"
#include "platform/async/alive_token.h"
#include "platform/async/fire_and_forget.h"
#include "platform/async/with_timeout.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {

constexpr int kProgressSteps = 1000;


// A save limited in time whose failure and time-out are ignored.
QCoro::Task<void> limitedSave(std::function<QCoro::Task<void>()> save,
                              std::chrono::milliseconds limit) {
  if (!save) co_return;
  try {
    auto saving = platform::withTimeout(save(), limit, QStringLiteral("playback save"));
    co_await std::move(saving);
  } catch (...) {
  }
}

}  // namespace

PCUpdateDialog::PCUpdateDialog(PCUpdateInfo offer, UpdateDialogServices services,
                               const ThemeController& theme, QWidget* parent)
    : QWidget(parent), offer_(std::move(offer)), services_(std::move(services)), theme_(theme) {
  setObjectName(QStringLiteral("updateDialogContent"));
  setMaximumSize(metrics::kUpdateDialogMaxWidth, metrics::kUpdateDialogMaxHeight);
  const AppThemeData& data = theme_.theme();
  useTextColour(this, data);
  auto* column = new QVBoxLayout(this);
  const int padding = metrics::kNoticeDialogPadding;
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(AppIcons::icon(AppIcon::refresh, QColor::fromRgba(AppTheme::kAccent), 28).pixmap(28));
  header->addWidget(icon, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->addWidget(dialogLabel(QStringLiteral("发现新版本"), QStringLiteral("updateDialogTitle"),
                          data.font(data.dialogTitle), this));
  QString version = QStringLiteral("版本 ") + offer_.version;
  if (offer_.forceUpdate) version += QStringLiteral(" · 强制更新");
  titles->addWidget(dialogLabel(version, QStringLiteral("updateDialogVersion"),
                          data.font(data.text.bodyMedium), this));
  header->addLayout(titles, 1);
  column->addLayout(header);

  if (offer_.fileSizeBytes > 0) {
    column->addWidget(dialogLabel(QStringLiteral("更新包大小 ") + mebibytes(offer_.fileSizeBytes) +
                                QStringLiteral(" MB"),
                            QStringLiteral("updateDialogSize"), data.font(data.text.bodySmall), this));
  }
  auto* notes = new QScrollArea(this);
  notes->setFrameShape(QFrame::NoFrame);
  notes->setWidgetResizable(true);
  notes->setWidget(dialogLabel(offer_.description.isEmpty()
                             ? QStringLiteral("本次更新包含功能改进与问题修复。")
                             : offer_.description,
                         QStringLiteral("updateDialogNotes"), data.font(data.dialogContent), notes));
  seeThrough(notes, notes->widget());
  column->addWidget(notes, 1);

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("updateDialogProgress"));
  bar_->setTextVisible(false);
  column->addWidget(bar_);
  progressLabel_ = dialogLabel(QString(), QStringLiteral("updateDialogProgressText"),
                         data.font(data.text.bodySmall), this);
  column->addWidget(progressLabel_);
  message_ = dialogLabel(QString(), QStringLiteral("updateDialogMessage"), data.font(data.text.bodySmall), this);
  column->addWidget(message_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  later_ = new QPushButton(QStringLiteral("稍后更新"), this);
  later_->setObjectName(QStringLiteral("updateDialogLater"));
  later_->setProperty("buttonRole", QStringLiteral("text"));
  connect(later_, &QAbstractButton::clicked, this, &PCUpdateDialog::closeRequested);
  buttons->addWidget(later_);
  website_ = new QPushButton(QStringLiteral("打开下载页"), this);
  website_->setObjectName(QStringLiteral("updateDialogWebsite"));
  website_->setProperty("buttonRole", QStringLiteral("text"));
  connect(website_, &QAbstractButton::clicked, this, [this] {
    if (const auto uri = offer_.websiteUri(); uri && services_.openInBrowser) {
      services_.openInBrowser(*uri);
    }
  });
  buttons->addWidget(website_);
  update_ = new QPushButton(QStringLiteral("立即更新"), this);
  update_->setObjectName(QStringLiteral("updateDialogUpdate"));
  connect(update_, &QAbstractButton::clicked, this, [this] {
    platform::fireAndForget(downloadAndInstall(), QStringLiteral("更新下载"));
  });
  buttons->addWidget(update_);
  column->addLayout(buttons);
  refresh();
}

PCUpdateDialog::~PCUpdateDialog() {
  lifetime_.end();
  if (cancel_) cancel_->cancel(QStringLiteral("update dialog closed"));
}

QString PCUpdateDialog::mebibytes(qint64 bytes) {
  return QString::number(double(bytes) / 1048576.0, 'f', 1);
}

bool PCUpdateDialog::canDownload() const { return offer_.downloadUri().has_value(); }

bool PCUpdateDialog::isClosable() const {
  return (!offer_.forceUpdate || !canDownload()) && !downloading_;
}

std::optional<double> PCUpdateDialog::progress() const {
  if (total_ <= 0) return std::nullopt;
  return std::clamp(double(received_) / double(total_), 0.0, 1.0);
}

QString PCUpdateDialog::progressText() const {
  QString text = QStringLiteral("已下载 ") + mebibytes(received_) + QStringLiteral(" MB");
  if (total_ > 0) text += QStringLiteral(" / ") + mebibytes(total_) + QStringLiteral(" MB");
  return text;
}

void PCUpdateDialog::refresh() {
  const AppThemeData& theme = theme_.theme();
  const bool showProgress = downloading_ || received_ > 0;
  bar_->setVisible(showProgress);
  progressLabel_->setVisible(showProgress);
  if (const auto share = progress()) {
    bar_->setRange(0, kProgressSteps);
    bar_->setValue(static_cast<int>(std::lround(*share * kProgressSteps)));
  } else {
    bar_->setRange(0, 0);  // indeterminate
  }
  progressLabel_->setText(progressText());
  const QString reason = canDownload() ? QString() : QStringLiteral("下载直链无效或未配置");
  message_->setVisible(error_.has_value() || !canDownload());
  message_->setText(error_.value_or(reason));
  message_->setStyleSheet(
      QStringLiteral("color: %1;")
          .arg(error_ ? QColor::fromRgba(AppTheme::kError).name() : theme.colors.textSecondary.name()));
  later_->setVisible(!offer_.forceUpdate || !canDownload());
  later_->setEnabled(!downloading_);
  website_->setVisible(offer_.websiteUri().has_value());
  website_->setEnabled(!downloading_);
  update_->setText(error_ ? QStringLiteral("重试下载") : QStringLiteral("立即更新"));
  update_->setEnabled(!downloading_ && canDownload());
}

QCoro::Task<void> PCUpdateDialog::downloadAndInstall() {
  if (downloading_ || !canDownload()) co_return;
  const platform::AliveToken alive = lifetime_.token();
  const UpdateDialogServices services = services_;
  const platform::CancelToken cancel;
  cancel_ = cancel;
  downloading_ = true;
  received_ = 0;
  total_ = 0;
  error_.reset();
  refresh();
  try {
    auto progress = [this, alive](qint64 received, qint64 total) {
      if (!alive.alive()) return;
      received_ = received;
      total_ = total;
      refresh();
    };
    auto downloading = services.download(offer_, cancel, progress);
    const QString path = co_await std::move(downloading);
    // Closed or cancelled meanwhile: nothing is installed.
    if (!alive.alive() || cancel.isCancelled()) co_return;
    // Both windows save their playback at once; either may fail or time out.
    auto playerSave = limitedSave(services.syncPlayerWindowPlayback, services.playbackSaveLimit);
    auto ownSave = limitedSave(services.syncOwnPlayback, services.playbackSaveLimit);
    co_await std::move(playerSave);
    co_await std::move(ownSave);
    auto launching = services.launchInstaller(path);
    co_await std::move(launching);
    if (alive.alive() && services.exitProcess) services.exitProcess(0);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    if (alive.alive() && !cancel.isCancelled()) {
      try {
        std::rethrow_exception(failure);
      } catch (const platform::StateError& error) {
        error_ = QString::fromUtf8(error.what());
      } catch (...) {
        error_ = QStringLiteral("下载安装失败，请稍后重试");
      }
    }
  }
  if (!alive.alive()) co_return;
  downloading_ = false;
  refresh();
}

QCoro::Task<void> showUpdateDialog(QWidget* host, const ThemeController& theme, PCUpdateInfo offer,
                                   UpdateDialogServices services) {
  if (!host) co_return;
  auto* overlay = new ModalOverlay(host, theme, false, metrics::kUpdateDialogMaxWidth);
  overlay->setObjectName(QStringLiteral("updateDialog"));
  auto* dialog = new PCUpdateDialog(std::move(offer), std::move(services), theme, overlay->card());
  auto* layout = new QVBoxLayout(overlay->card());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(dialog);
  overlay->setEscapeAllowed([dialog] { return dialog->isClosable(); });
  QObject::connect(dialog, &PCUpdateDialog::closeRequested, overlay, &ModalOverlay::dismiss);
  overlay->open();
  co_await overlay->closed();
}

}  // namespace vorn
