#include "app/features/shell/startup_cover.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"
#include "platform/async/alive_token.h"
#include "platform/async/fire_and_forget.h"
#include "platform/async/worker.h"

namespace vorn {

const QString StartupCover::kBuiltInPicture =
    QStringLiteral(":/assets/images/pc_build_splash.png");

namespace {

// A plain function, so that the worker's lambda never lives in a coroutine
// frame. Decoding the full-screen picture takes tens of milliseconds.
QCoro::Task<QImage> readBuiltInStartupPicture() {
  return platform::runOnWorker([] { return QImage(StartupCover::kBuiltInPicture); });
}

QString startupBarStyleSheet() {
  return QStringLiteral("QProgressBar { border: none; background: %1; }"
                        "QProgressBar::chunk { background: %2; }")
      .arg(QColor::fromRgba(metrics::kCoverBarTrack).name(QColor::HexArgb),
           QColor::fromRgba(AppTheme::kAccent).name(QColor::HexArgb));
}

}  // namespace

StartupCover::StartupCover(const ThemeController& theme, QWidget* parent)
    : QWidget(parent), theme_(theme), cover_(std::make_unique<CoverPixmap>()) {
  setObjectName(QStringLiteral("startupCover"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(metrics::kCoverTextInsetX, 0, metrics::kCoverTextInsetX,
                             metrics::kCoverTextInsetBottom);
  column->setSpacing(metrics::kCoverBarGap);
  column->addStretch(1);
  auto* text = new QLabel(QStringLiteral("正在同步观看记录"), this);
  text->setObjectName(QStringLiteral("startupCoverText"));
  text->setAlignment(Qt::AlignCenter);
  setThemedFont(text, theme_, metrics::kCoverTextSize);
  text->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                          .arg(QColor::fromRgba(metrics::kCoverText).name()));
  column->addWidget(text);
  auto* bar = new QProgressBar(this);
  bar->setObjectName(QStringLiteral("startupCoverProgress"));
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedSize(metrics::kCoverBarWidth, metrics::kCoverBarHeight);
  bar->setStyleSheet(startupBarStyleSheet());
  column->addWidget(bar, 0, Qt::AlignHCenter);
}

QCoro::Task<void> StartupCover::loadBuiltInPicture() {
  const platform::AliveToken alive = lifetime_.token();
  readingBuiltIn_ = true;
  QImage picture = co_await readBuiltInStartupPicture();
  if (!alive.alive()) co_return;
  readingBuiltIn_ = false;
  if (isHidden()) co_return;
  builtIn_ = std::move(picture);
  if (!hasSplash_) update();
}

void StartupCover::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (builtIn_.isNull() && !readingBuiltIn_) {
    platform::fireAndForget(loadBuiltInPicture(), QStringLiteral("start-up picture"));
  }
}

void StartupCover::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Hidden with its window, the cover comes back as it was; hidden itself, at the end of the
  // start-up, it lets its full-screen pictures go.
  if (!isHidden()) return;
  builtIn_ = QImage();
  splash_ = QImage();
  cover_ = std::make_unique<CoverPixmap>();
}

void StartupCover::setSplashPicture(const QByteArray& bytes) {
  hasSplash_ = true;
  splash_ = QImage::fromData(bytes);
  update();
}

const QImage& StartupCover::picture() const { return hasSplash_ ? splash_ : builtIn_; }

void StartupCover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), theme_.theme().palette.background);
  // Scaled to cover the screen, centred; cropped, never stretched.
  if (!picture().isNull()) paintCoverImage(painter, *cover_, picture(), QRectF(rect()));
}

}  // namespace vorn
