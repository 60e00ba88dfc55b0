#include "app/features/detail/recommendations/detail_related_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/features/detail/detail_screen_state.h"
#include "app/features/detail/recommendations/detail_related_controller.h"
#include "app/features/detail/recommendations/recommendation_arrow.h"
#include "app/features/detail/recommendations/recommendation_card.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/plain_text_label.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace detail_related_panel {

// The pills' row with its paddings (the 14 + 42 + 12 that the grid's
// geometry keeps above the rows).
constexpr int kPillRowHeight = 42;
constexpr int kPillRowTop = 14;
constexpr int kPillRowGap = 12;

// A rounded pill of the tab row.
class RecommendationPill : public QPushButton {
 public:
  RecommendationPill(const QString& label, bool selected, const ThemeController& theme,
                     QWidget* parent)
      : QPushButton(label, parent) {
    setCursor(Qt::PointingHandCursor);
    setCheckable(false);
    setThemedFont(this, theme, 13, 600);
    setThemedStyleSheet(this, theme, [selected](const AppThemeData& data) {
      const QColor accent = QColor::fromRgba(AppTheme::kAccent);
      QColor border = data.colors.borderColor;
      border.setAlphaF(0.5);
      return selected
                 ? QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; "
                                  "border-radius: 15px; padding: 5px 14px; }")
                       .arg(accent.name(QColor::HexArgb))
                 : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                  "border-radius: 15px; padding: 5px 14px; }")
                       .arg(data.colors.surfaceVariant.name(QColor::HexArgb),
                            data.colors.textPrimary.name(QColor::HexArgb),
                            border.name(QColor::HexArgb));
    });
  }
};

}  // namespace detail_related_panel

using detail_related_panel::RecommendationPill;

DetailRelatedPanel::DetailRelatedPanel(DetailRelatedController& controller, QStringList actors,
                                       OnOpenVideo onOpenVideo, const ThemeController& theme,
                                       NetworkImageCache* images, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      actors_(std::move(actors)),
      onOpenVideo_(std::move(onOpenVideo)),
      theme_(theme),
      images_(images) {
  setObjectName(QStringLiteral("relatedPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, detail_related_panel::kPillRowTop, 0, 0);
  column->setSpacing(detail_related_panel::kPillRowGap);
  pills_ = new QWidget(this);
  pills_->setObjectName(QStringLiteral("relatedTabs"));
  pills_->setFixedHeight(detail_related_panel::kPillRowHeight);
  pillRow_ = new QHBoxLayout(pills_);
  pillRow_->setContentsMargins(0, 0, 0, 0);
  pillRow_->setSpacing(8);
  column->addWidget(pills_);
  gridHolder_ = new QWidget(this);
  gridHolder_->setObjectName(QStringLiteral("relatedGridArea"));
  column->addWidget(gridHolder_, 1);
  connect(&controller_, &DetailRelatedController::changed, this,
          &DetailRelatedPanel::scheduleRefresh);
  refresh();
}

void DetailRelatedPanel::setActors(QStringList actors) {
  actors_ = std::move(actors);
  scheduleRefresh();
}

void DetailRelatedPanel::hideTabRow() {
  using namespace detail_related_panel;
  pills_->hide();
  layout()->setContentsMargins(0, 0, 0, 0);
  hostTabRowHeight_ = kPillRowTop + kPillRowHeight + kPillRowGap;
  scheduleRefresh();
}

void DetailRelatedPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scheduleRefresh();
}

void DetailRelatedPanel::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QMetaObject::invokeMethod(this, &DetailRelatedPanel::refresh, Qt::QueuedConnection);
}

QWidget* DetailRelatedPanel::buildRecommendationTab(const QString& label,
                                                    std::function<void()> onTap, bool selected,
                                                    const QString& name) {
  auto* pill = new RecommendationPill(label, selected, theme_, pills_);
  pill->setObjectName(name);
  connect(pill, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
  return pill;
}

void DetailRelatedPanel::rebuildPills() {
  while (QLayoutItem* item = pillRow_->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  const DetailScreenState& state = controller_.state();
  pillRow_->addWidget(buildRecommendationTab(
      QStringLiteral("为你推荐"), [this] { controller_.chooseRecommendations(); },
      !state.selectedActor, QStringLiteral("relatedTabForYou")));
  for (int index = 0; index < actors_.size(); ++index) {
    const QString actor = actors_.at(index);
    pillRow_->addWidget(buildRecommendationTab(
        actor,
        [this, actor] {
          platform::fireAndForget(controller_.showActorWorks(actor), QStringLiteral("actor works"));
        },
        state.selectedActor == actor, QStringLiteral("relatedTabActor_%1").arg(index)));
  }
  pillRow_->addStretch(1);
}

void DetailRelatedPanel::refresh() {
  refreshPending_ = false;
  rebuildPills();
  if (grid_) {
    grid_->hide();
    grid_->deleteLater();
  }
  auto* area = new QWidget(gridHolder_);
  area->setObjectName(QStringLiteral("relatedGrid"));
  area->setGeometry(gridHolder_->rect());
  grid_ = area;
  buildGrid(area);
  area->show();
}

void DetailRelatedPanel::buildGrid(QWidget* area) {
  const DetailScreenState& state = controller_.state();
  const RecommendationGridGeometry grid = controller_.geometry(width(), height() + hostTabRowHeight_);
  const Json& videos = controller_.shownVideos();
  const auto centred = [area](QWidget* widget) {
    widget->adjustSize();
    widget->move((area->width() - widget->width()) / 2, 24);
  };
  const auto message = [&](const QString& text, const char* name) {
    auto* label = plainTextLabel(text, area);
    label->setObjectName(QString::fromUtf8(name));
    setThemedFont(label, theme_, 13);
    setThemedStyleSheet(label, theme_, [](const AppThemeData& theme) {
      return QStringLiteral("color: %1;").arg(theme.colors.textSecondary.name(QColor::HexArgb));
    });
    // Placed again when the font settings change its size.
    bindToTheme(label, theme_, QStringLiteral("place"), [centred, label](const AppThemeData&) { centred(label); });
    return label;
  };

  if (controller_.shownListLoading() && grid.cardsOnPage == 0) {
    auto* spinner = new ProgressSpinner(theme_, 28, area);
    spinner->setObjectName(QStringLiteral("relatedLoading"));
    centred(spinner);
    return;
  }
  if (state.selectedActor && state.actorWorksError) {
    QLabel* label = message(*state.actorWorksError, "relatedError");
    auto* retry = new QPushButton(QStringLiteral("重试"), area);
    retry->setObjectName(QStringLiteral("relatedRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { controller_.retryActorWorks(); });
    retry->adjustSize();
    retry->move((area->width() - retry->width()) / 2, label->geometry().bottom() + 12);
    return;
  }
  if (grid.cardsOnPage == 0) {
    message(state.selectedActor ? QStringLiteral("暂无参演作品") : QStringLiteral("暂无推荐内容"),
            "relatedEmpty");
    return;
  }
  const double spacing = RecommendationGridGeometry::kSpacing;
  for (int slot = 0; slot < grid.cardsOnPage; ++slot) {
    const Json& video = videos[static_cast<std::size_t>(grid.offset + slot)];
    const int rowIndex = slot / grid.columns;
    const int columnIndex = slot % grid.columns;
    auto open = [this, video] {
      const OnOpenVideo onOpen = onOpenVideo_;
      QMetaObject::invokeMethod(
          this, [onOpen, video] { if (onOpen) onOpen(video); }, Qt::QueuedConnection);
    };
    auto* card = new RecommendationCard(video, grid.posterHeight, open, theme_, images_, area);
    card->setObjectName(QStringLiteral("relatedCard_%1").arg(slot));
    card->setGeometry(QRectF(columnIndex * (grid.cardWidth + spacing),
                             rowIndex * (grid.rowHeight + spacing), grid.cardWidth, grid.rowHeight)
                          .toRect());
  }
  if (grid.hasPrevious) {
    auto* previous = new RecommendationArrow(false, theme_, area);
    previous->setObjectName(QStringLiteral("relatedPrevious"));
    previous->move(0, static_cast<int>(grid.arrowTop));
    connect(previous, &QAbstractButton::clicked, this, [this] { controller_.previousPage(); });
  }
  if (grid.hasNext) {
    auto* next = new RecommendationArrow(true, theme_, area);
    next->setObjectName(QStringLiteral("relatedNext"));
    next->move(area->width() - next->width(), static_cast<int>(grid.arrowTop));
    connect(next, &QAbstractButton::clicked, this, [this, grid] { controller_.nextPage(grid); });
  }
}

}  // namespace vorn
