#include "app/features/shell/resume_prompt_card.h"

#include <QEvent>
#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"
#include "app/utils/history_resume.h"
#include "app/utils/image_url.h"
#include "app/ui/icon_button.h"
#include "app/ui/network_image_loader.h"
#include "app/ui/plain_text_label.h"
#include "platform/async/alive_token.h"

namespace vorn {

namespace {

QCoro::Task<void> loadPosterInto(NetworkImageCache& images, QString url, QLabel* poster,
                                 platform::AliveToken alive, const QString* current) {
  QImage image;
  try {
    image = co_await images.load(url, imagePixelsFor(*poster, poster->size()));
  } catch (...) {
    co_return;  // the film placeholder stays
  }
  if (!alive.alive() || *current != url || image.isNull()) co_return;
  poster->setPixmap(QPixmap::fromImage(image.scaled(poster->size(), Qt::KeepAspectRatioByExpanding,
                                                    Qt::SmoothTransformation)));
}

}  // namespace

ResumePromptCard::ResumePromptCard(const ThemeController& theme, NetworkImageCache& images,
                                   QWidget* parent)
    : QWidget(parent), theme_(theme), images_(images) {
  setObjectName(QStringLiteral("resumePromptCard"));
  // The width is fixed; the height grows with the texts at larger text sizes.
  setFixedWidth(metrics::kResumeCardWidth);
  resize(metrics::kResumeCardWidth, metrics::kResumeCardHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 12, 10);
  row->setSpacing(12);
  poster_ = new QLabel(this);
  poster_->setObjectName(QStringLiteral("resumePromptPoster"));
  poster_->setFixedWidth(metrics::kResumePosterWidth);
  poster_->setMinimumHeight(metrics::kResumeCardHeight);
  poster_->setAlignment(Qt::AlignCenter);
  row->addWidget(poster_);

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(4);
  auto* header = new QHBoxLayout;
  auto* heading = new QLabel(QStringLiteral("继续上次观看？"), this);
  heading->setObjectName(QStringLiteral("resumePromptHeading"));
  setThemedFont(heading, theme_,
                [](const AppThemeData& now) { return now.font(now.text.titleSmall); });
  header->addWidget(heading);
  badge_ = new QLabel(this);
  badge_->setObjectName(QStringLiteral("resumePromptBadge"));
  setThemedFont(badge_, theme_,
                [](const AppThemeData& now) { return now.font(now.text.labelSmall); });
  header->addWidget(badge_);
  header->addStretch(1);
  auto* close = new IconButton(AppIcon::close, QStringLiteral("稍后再看"), theme_, 28, 16, this);
  close->setObjectName(QStringLiteral("resumePromptDismiss"));
  connect(close, &QAbstractButton::clicked, this, &ResumePromptCard::dismissRequested);
  header->addWidget(close);
  column->addLayout(header);
  title_ = plainTextLabel(QString(), this);
  title_->setObjectName(QStringLiteral("resumePromptTitle"));
  setThemedFont(title_, theme_,
                [](const AppThemeData& now) { return now.font(now.text.bodyMedium); });
  column->addWidget(title_);
  detail_ = plainTextLabel(QString(), this);
  detail_->setObjectName(QStringLiteral("resumePromptDetail"));
  setThemedFont(detail_, theme_,
                [](const AppThemeData& now) { return now.font(now.text.bodySmall); });
  column->addWidget(detail_);
  column->addStretch(1);
  auto* resume = new QPushButton(AppIcons::icon(AppIcon::play, Qt::white, 16),
                                 QStringLiteral("继续观看"), this);
  resume->setObjectName(QStringLiteral("resumePromptContinue"));
  connect(resume, &QAbstractButton::clicked, this, &ResumePromptCard::resumeRequested);
  column->addWidget(resume, 0, Qt::AlignRight);
  row->addLayout(column, 1);
  hide();
}

void ResumePromptCard::showEntry(const vorn::Json& entry, int secondsLeft) {
  const int textWidth = metrics::kResumeCardWidth - metrics::kResumePosterWidth - 24;
  title_->setText(title_->fontMetrics().elidedText(history_resume::titleOf(entry), Qt::ElideRight,
                                                   textWidth));
  title_->setToolTip(plainToolTip(history_resume::titleOf(entry)));
  detail_->setText(detail_->fontMetrics().elidedText(history_resume::detailOf(entry),
                                                     Qt::ElideRight, textWidth));
  detail_->setToolTip(plainToolTip(history_resume::detailOf(entry)));
  setSecondsLeft(secondsLeft);
  poster_->setPixmap(AppIcons::icon(AppIcon::film, theme_.theme().colors.textHint, 32).pixmap(32));
  posterUrl_ = normalizeImageUrl(history_resume::posterOf(entry));
  if (!posterUrl_.isEmpty()) loadPoster(posterUrl_);
  show();
  raise();
  fitHeightToTexts();
}

void ResumePromptCard::setSecondsLeft(int seconds) {
  badge_->setText(QString::number(seconds) + QLatin1Char('s'));
}

void ResumePromptCard::loadPoster(const QString& url) {
  loadPosterInto(images_, url, poster_, lifetime_.token(), &posterUrl_);
}

bool ResumePromptCard::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::LayoutRequest) fitHeightToTexts();
  return handled;
}

// The card hangs under the main screen's title bar: a new height keeps its
// top edge where it was and grows or shrinks downwards.
void ResumePromptCard::fitHeightToTexts() {
  const int wanted = std::max(metrics::kResumeCardHeight, layout()->minimumSize().height());
  if (wanted != height()) resize(width(), wanted);
}

void ResumePromptCard::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme.colors.borderColor, 1));
  painter.setBrush(theme.scheme.surfaceContainerHigh);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::kCardRadius,
                          metrics::kCardRadius);
}

}  // namespace vorn
