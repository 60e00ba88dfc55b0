// The page's frame: loading, error card and content; the split of the width
// between the player column and the side panel; the area below the player;
// the side panel with its two tabs.
#include "app/features/detail/detail_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/features/detail/detail_rules.h"
#include "app/features/detail/detail_screen.h"
#include "app/theme/app_icons.h"
#include "app/theme/detail_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/snack_bar.h"
#include "app/ui/plain_text_label.h"
#include "platform/core/json.h"

namespace vorn {

namespace detail_layout {

Geometry splitContent(double width, double height) {
  Geometry g;
  if (width >= kTwoColumnWidth) {
    g.twoColumns = true;
    const double side = std::clamp(width * 0.34, 390.0, 520.0);
    const double column = width - side - kColumnGap;
    const double fullPlayer = column * 9 / 16;
    g.playerWidth = column;
    g.playerHeight = std::min(fullPlayer, height);
    g.sideX = column + kColumnGap;
    g.sideWidth = side;
    g.sideHeight = height;
    const double below = height - fullPlayer;
    if (below > kBelowPlayerMinHeight) {
      g.hasBelowPlayer = true;
      g.belowY = fullPlayer;
      g.belowWidth = column;
      g.belowHeight = below;
    }
    return g;
  }
  g.playerWidth = width;
  g.playerHeight = std::min(width * 9 / 16, height * 0.55);
  g.sideY = g.playerHeight + kStackGap;
  g.sideWidth = width;
  g.sideHeight = std::max(0.0, height - g.sideY);
  return g;
}

QString discussionTabLabel(std::int64_t commentTotal) {
  if (commentTotal < 1) return QStringLiteral("讨论");
  if (commentTotal >= 1000) return QStringLiteral("讨论 999+");
  return QStringLiteral("讨论 ") + QString::number(commentTotal);
}

std::int64_t heatValue(const Json& value) {
  return detail_rules::wholeNumber(detail_rules::textOf(value)).value_or(0);
}

QString formatDuration(std::int64_t positionMs) {
  const std::int64_t seconds = std::max<std::int64_t>(positionMs, 0) / 1000;
  const std::int64_t hours = seconds / 3600;
  const QString minutes = QStringLiteral("%1").arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'));
  const QString rest = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
  if (hours == 0) return minutes + u':' + rest;
  return QString::number(hours) + u':' + minutes + u':' + rest;
}

QString resumePillText(std::int64_t positionMs, const QString& episodeLabel,
                       std::int64_t episodeIndex) {
  if (positionMs < 1) {
    return QStringLiteral("当前选中 ") +
           (episodeLabel.isEmpty()
                ? QStringLiteral("第") + QString::number(episodeIndex + 1) + QStringLiteral("集")
                : episodeLabel);
  }
  return QStringLiteral("上次看到 ") +
         (episodeLabel.isEmpty() ? QStringLiteral("当前集") : episodeLabel) +
         QStringLiteral(" · ") + formatDuration(positionMs);
}

QString episodeLabelOf(const Json& episode, std::int64_t index) {
  if (const auto name = detail_rules::firstPresent(episode, {"name"}); name && !name->is_null()) {
    return detail_rules::textOf(*name);
  }
  if (const auto title = detail_rules::firstPresent(episode, {"title"});
      title && !title->is_null()) {
    return detail_rules::textOf(*title);
  }
  return QStringLiteral("第") + QString::number(index + 1) + QStringLiteral("集");
}

QStringList actorNames(const QString& text) {
  QString unified = text;
  for (const QChar separator : {QChar(0xFF0C), QChar(u','), QChar(0x3001), QChar(u'/'), QChar(u'|')}) {
    unified.replace(separator, QChar(u','));
  }
  QStringList names;
  for (const QString& piece : unified.split(u',')) {
    const QString name = piece.trimmed();
    if (!name.isEmpty()) names.append(name);
  }
  return names;
}

}  // namespace detail_layout

namespace {

// Calls back when resized: the content applies the width split.
class DetailContentArea : public QWidget {
 public:
  DetailContentArea(std::function<void()> onResize, QWidget* parent)
      : QWidget(parent), onResize_(std::move(onResize)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { onResize_(); }

 private:
  std::function<void()> onResize_;
};

// The 16:9 box of the player section: rounded corners that clip what it holds.
class DetailSectionFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void resizeEvent(QResizeEvent*) override {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), metrics::kPlayerSectionRadius,
                        metrics::kPlayerSectionRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), detail_metrics::detailColor(detail_metrics::kEmptyPosterGrey));
  }
};

QPushButton* detailTabButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setCheckable(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  return button;
}

// A bordered surface of the theme, for the frame of that object name.
std::function<QString(const AppThemeData&)> detailSurfaceSheet(QString objectName, int radius) {
  return [objectName = std::move(objectName), radius](const AppThemeData& theme) {
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
        .arg(objectName, theme.palette.surface.name(QColor::HexArgb),
             theme.colors.borderColor.name(QColor::HexArgb))
        .arg(radius);
  };
}

QString detailTabStyle(const AppThemeData& theme) {
  const QColor secondary = theme.colors.textSecondary;
  const QColor blue = detail_metrics::detailColor(detail_metrics::kSelectedBlue);
  return QStringLiteral(
             "QPushButton { border: none; background: transparent; padding: 6px 4px; color: %1;"
             " border-bottom: %3px solid transparent; }"
             "QPushButton:checked { color: %2; border-bottom: %3px solid %2; }")
      .arg(secondary.name(QColor::HexArgb), blue.name(QColor::HexArgb))
      .arg(detail_metrics::kTabIndicatorHeight);
}

// An empty, named place that another part of the page fills.
QWidget* detailSlot(const char* name, QWidget* parent) {
  auto* slot = new QWidget(parent);
  slot->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(slot);
  layout->setContentsMargins(0, 0, 0, 0);
  return slot;
}

}  // namespace

void DetailScreen::paintEvent(QPaintEvent*) {
  if (!services_.theme) return;
  const AppThemeData& theme = services_.theme->theme();
  QPainter painter(this);
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, theme.colors.surfaceVariant);
  gradient.setColorAt(1, theme.palette.background);
  painter.fillRect(rect(), gradient);
}

void DetailScreen::buildFrame() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("detailPages"));
  root->addWidget(pages_);

  loadingPage_ = new QWidget(pages_);
  loadingPage_->setObjectName(QStringLiteral("detailLoading"));
  auto* loadingLayout = new QVBoxLayout(loadingPage_);
  loadingLayout->setAlignment(Qt::AlignCenter);
  if (services_.theme) {
    loadingLayout->addWidget(
        new ProgressSpinner(*services_.theme, detail_metrics::kSpinnerSize, loadingPage_), 0,
        Qt::AlignCenter);
  }
  pages_->addWidget(loadingPage_);

  errorPage_ = new QWidget(pages_);
  auto* errorLayout = new QVBoxLayout(errorPage_);
  errorLayout->setAlignment(Qt::AlignCenter);
  errorLayout->addWidget(buildErrorCard(errorPage_), 0, Qt::AlignCenter);
  pages_->addWidget(errorPage_);

  content_ = new DetailContentArea([this] { applyGeometry(); }, pages_);
  content_->setObjectName(QStringLiteral("detailContent"));
  pages_->addWidget(content_);

  playerArea_ = new DetailSectionFrame(content_);
  playerArea_->setObjectName(QStringLiteral("detailPlayerArea"));
  playerStack_ = new QStackedLayout(playerArea_);
  playerStack_->setStackingMode(QStackedLayout::StackAll);
  buildBelowPlayer();
  buildSidePanel();
}

QWidget* DetailScreen::buildErrorCard(QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("detailErrorCard"));
  card->setFixedWidth(detail_metrics::kErrorCardWidth);
  themedStyleSheet(card, detailSurfaceSheet(QStringLiteral("detailErrorCard"), detail_metrics::kCardRadius));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(detail_metrics::kCardPadding, detail_metrics::kCardPadding,
                             detail_metrics::kCardPadding, detail_metrics::kCardPadding);
  layout->setAlignment(Qt::AlignHCenter);
  auto* icon = new QLabel(card);
  icon->setObjectName(QStringLiteral("detailErrorIcon"));
  icon->setFixedSize(detail_metrics::kErrorIconBox, detail_metrics::kErrorIconBox);
  icon->setAlignment(Qt::AlignCenter);
  const QColor red = detail_metrics::detailColor(detail_metrics::kErrorRed);
  icon->setStyleSheet(
      QStringLiteral("background: %1; border-radius: %2px;")
          .arg(detail_metrics::detailColor(detail_metrics::kErrorRed, 0.12).name(QColor::HexArgb))
          .arg(detail_metrics::kCardRadius));
  icon->setPixmap(AppIcons::icon(AppIcon::error, red, detail_metrics::kErrorIconSize)
                      .pixmap(detail_metrics::kErrorIconSize));
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  errorText_ = plainTextLabel(QString(), card);
  errorText_->setObjectName(QStringLiteral("detailErrorMessage"));
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  layout->addWidget(errorText_);
  auto* retry = new QPushButton(QStringLiteral("重试"), card);
  retry->setObjectName(QStringLiteral("detailRetryButton"));
  if (services_.theme) {
    setThemedIcon(retry, *services_.theme, AppIcon::refresh, &DesktopThemeColors::textPrimary,
                  detail_metrics::kActionIconSize);
  }
  connect(retry, &QPushButton::clicked, this, [this] { forget(loadDetail(), "detail retry"); });
  layout->addWidget(retry, 0, Qt::AlignHCenter);
  return card;
}

void DetailScreen::buildBelowPlayer() {
  belowPlayer_ = new QWidget(content_);
  belowPlayer_->setObjectName(QStringLiteral("detailBelowPlayer"));
  auto* column = new QVBoxLayout(belowPlayer_);
  column->setContentsMargins(0, detail_metrics::kBelowTopGap, 0, 0);
  column->setSpacing(detail_metrics::kBelowGridGap);
  belowPlayerTabs_ = new QWidget(belowPlayer_);
  belowPlayerTabs_->setObjectName(QStringLiteral("detailBelowPlayerTabs"));
  belowPlayerTabs_->setFixedHeight(detail_metrics::kBelowTabRowHeight);
  new QHBoxLayout(belowPlayerTabs_);
  belowPlayerTabs_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(belowPlayerTabs_);
  places_.recommendations = detailSlot("detailRecommendationArea", belowPlayer_);
  column->addWidget(places_.recommendations, 1);
  belowPlayer_->hide();
}

void DetailScreen::buildSidePanel() {
  sidePanel_ = new QFrame(content_);
  sidePanel_->setObjectName(QStringLiteral("detailSidePanel"));
  themedStyleSheet(sidePanel_,
                   detailSurfaceSheet(QStringLiteral("detailSidePanel"), detail_metrics::kSidePanelRadius));
  auto* column = new QVBoxLayout(sidePanel_);
  column->setContentsMargins(detail_metrics::kSidePanelPadding, detail_metrics::kSidePanelPadding / 2,
                             detail_metrics::kSidePanelPadding, detail_metrics::kSidePanelPadding);
  auto* tabRow = new QHBoxLayout;
  auto* videoTab = detailTabButton(QStringLiteral("视频"), "detailTabVideo", sidePanel_);
  auto* discussionTab = detailTabButton(detail_layout::discussionTabLabel(0),
                                        "detailTabDiscussion", sidePanel_);
  for (QPushButton* tab : {videoTab, discussionTab}) {
    themedStyleSheet(tab, detailTabStyle);
    tab->setFixedHeight(detail_metrics::kTabBarHeight);
    themedFont(tab, detail_metrics::kTabTextSize, 600);
    tabRow->addWidget(tab);
  }
  tabRow->addStretch(1);
  column->addLayout(tabRow);
  videoTabButton_ = videoTab;
  discussionTabButton_ = discussionTab;

  sideTabs_ = new QStackedWidget(sidePanel_);
  sideTabs_->setObjectName(QStringLiteral("detailSideTabs"));
  column->addWidget(sideTabs_, 1);

  videoPanel_ = new QStackedWidget(sideTabs_);
  videoPanel_->setObjectName(QStringLiteral("detailVideoPanel"));
  auto* scroll = new QScrollArea(videoPanel_);
  scroll->setObjectName(QStringLiteral("detailVideoPanelScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  videoPanelList_ = new QWidget(scroll);
  videoPanelList_->setObjectName(QStringLiteral("detailVideoPanelList"));
  auto* list = new QVBoxLayout(videoPanelList_);
  list->setContentsMargins(0, detail_metrics::kBlockSpacing, 0, 0);
  list->setSpacing(detail_metrics::kBlockSpacing * 2);
  // The information block goes first (rebuildVideoPanel); then the places of
  // the source selector, the episode preview and the discussion preview.
  places_.sourceSelector = detailSlot("detailSourceSelectorSlot", videoPanelList_);
  places_.episodePreview = detailSlot("detailEpisodePreviewSlot", videoPanelList_);
  places_.discussionPreview = detailSlot("detailDiscussionPreviewSlot", videoPanelList_);
  list->addWidget(places_.sourceSelector);
  list->addWidget(places_.episodePreview);
  list->addWidget(places_.discussionPreview);
  list->addStretch(1);
  scroll->setWidget(videoPanelList_);
  videoPanel_->addWidget(scroll);
  introductionPanel_ = new QWidget(videoPanel_);
  introductionPanel_->setObjectName(QStringLiteral("detailIntroductionPanel"));
  new QVBoxLayout(introductionPanel_);
  videoPanel_->addWidget(introductionPanel_);
  places_.allEpisodes = detailSlot("detailAllEpisodesSlot", videoPanel_);
  videoPanel_->addWidget(places_.allEpisodes);
  sideTabs_->addWidget(videoPanel_);
  places_.commentsPanel = detailSlot("detailCommentsPanelSlot", sideTabs_);
  sideTabs_->addWidget(places_.commentsPanel);

  videoTab->setChecked(true);
  connect(videoTab, &QPushButton::clicked, this, [this] { showSideTab(0); });
  connect(discussionTab, &QPushButton::clicked, this, [this] { showSideTab(1); });
}

void DetailScreen::applyGeometry() {
  using namespace detail_layout;
  const QRect area = content_->rect();
  const double width = std::min(area.width() - 2 * kMarginSide, kMaxContentWidth);
  const double height = area.height() - kMarginTop - kMarginBottom;
  if (width <= 0 || height <= 0) return;
  const double left = (area.width() - width) / 2;
  const Geometry g = splitContent(width, height);
  const auto box = [&](double x, double y, double w, double h) {
    return QRect(static_cast<int>(std::lround(left + x)), static_cast<int>(std::lround(kMarginTop + y)),
                 static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
  };
  playerArea_->setGeometry(box(g.playerX, g.playerY, g.playerWidth, g.playerHeight));
  sidePanel_->setGeometry(box(g.sideX, g.sideY, g.sideWidth, g.sideHeight));
  belowPlayer_->setVisible(g.hasBelowPlayer);
  if (g.hasBelowPlayer) {
    belowPlayer_->setGeometry(box(g.belowX, g.belowY, g.belowWidth, g.belowHeight));
  }
}

void DetailScreen::rebuildContent() {
  if (state_.isLoading) {
    pages_->setCurrentWidget(loadingPage_);
  } else if (state_.errorMessage) {
    errorText_->setText(*state_.errorMessage);
    pages_->setCurrentWidget(errorPage_);
  } else {
    pages_->setCurrentWidget(content_);
  }
  static_cast<QPushButton*>(discussionTabButton_)
      ->setText(detail_layout::discussionTabLabel(state_.commentTotal));
  rebuildVideoPanel();

  // Actor tabs of the row below the player.
  const QString actorText = detailText({"vod_actor", "actors"}, {"vod_actor", "actors"});
  if (belowSignature_ != actorText) {
    belowSignature_ = actorText;
    auto* row = static_cast<QHBoxLayout*>(belowPlayerTabs_->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
      QWidget* part = item->widget();
      retirePart(part);
      delete item;
    }
    auto* recommend = detailTabButton(QStringLiteral("为你推荐"), "detailRecommendTab", belowPlayerTabs_);
    recommend->setChecked(!state_.selectedActor);
    themedStyleSheet(recommend, detailTabStyle);
    connect(recommend, &QPushButton::clicked, this, [this] { chooseRecommendationsTab(); });
    row->addWidget(recommend);
    const QStringList names = detail_layout::actorNames(actorText);
    if (!names.isEmpty()) {
      row->addSpacing(detail_metrics::kBelowTabGap);
      auto* scroll = new QScrollArea(belowPlayerTabs_);
      scroll->setObjectName(QStringLiteral("detailActorLine"));
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scroll->setWidgetResizable(true);
      auto* tabs = new QWidget(scroll);
      auto* tabRow = new QHBoxLayout(tabs);
      tabRow->setContentsMargins(0, 0, 0, 0);
      tabRow->setSpacing(detail_metrics::kActorTabGap);
      for (int index = 0; index < names.size(); ++index) {
        auto* tab = detailTabButton(names[index], "", tabs);
        tab->setObjectName(QStringLiteral("detailActorTab%1").arg(index));
        tab->setChecked(state_.selectedActor == names[index]);
        themedStyleSheet(tab, detailTabStyle);
        connect(tab, &QPushButton::clicked, this,
                [this, actor = names[index]] { chooseActorTab(actor); });
        tabRow->addWidget(tab);
      }
      tabRow->addStretch(1);
      scroll->setWidget(tabs);
      QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
      row->addWidget(scroll, 1);
    } else {
      row->addStretch(1);
    }
  }
}

}  // namespace vorn
