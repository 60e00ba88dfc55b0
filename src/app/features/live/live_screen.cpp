#include "app/features/live/live_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/app_context.h"
#include "app/features/live/live_channels.h"
#include "app/features/live/live_screen_parts.h"
#include "app/services/api/api_service.h"
#include "app/services/player/video_player_pause_controller.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/theme/app_icons.h"
#include "app/theme/live_colors.h"
#include "app/theme/live_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/dialog_parts.h"
#include "app/ui/icon_button.h"
#include "app/ui/progress_spinner.h"
#include "app/features/player/video_player_widget.h"
#include "app/ui/plain_text_label.h"
#include "app/ui/state_view.h"
#include "platform/async/fire_and_forget.h"
#include "platform/media/video_picture_choice.h"

namespace vorn {

namespace lm = metrics::live;

namespace {

QString liveLabelStyle(const QColor& colour) {
  return QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb));
}

// Which theme colour a label's text follows.
enum class LiveTextRole { primary, secondary, hint };

const char* const kLiveTextRoleProperty = "liveTextRole";

QColor liveTextColour(const AppThemeData& data, LiveTextRole role) {
  switch (role) {
    case LiveTextRole::primary:
      return data.colors.textPrimary;
    case LiveTextRole::secondary:
      return data.colors.textSecondary;
    case LiveTextRole::hint:
      return data.colors.textHint;
  }
  return data.colors.textPrimary;
}

// A label's font, made from the theme again when the font settings change.
using LiveLabelFont = std::function<QFont(const AppThemeData&)>;

LiveLabelFont liveLabelFont(double size, int designWeight = 400) {
  return [size, designWeight](const AppThemeData& now) { return now.font(size, designWeight); };
}

LiveLabelFont liveLabelFont(TextStyle TextTheme::*style) {
  return [style](const AppThemeData& now) { return now.font(now.text.*style); };
}

QLabel* liveLabel(const QString& text, const QString& name, const ThemeController& theme,
                  LiveLabelFont font, const QColor& colour, QWidget* parent) {
  auto* label = plainTextLabel(text, parent);
  label->setObjectName(name);
  setThemedFont(label, theme, std::move(font));
  label->setStyleSheet(liveLabelStyle(colour));
  return label;
}

// A label in a theme colour, recoloured when the theme changes.
QLabel* liveThemedLabel(const QString& text, const QString& name, const ThemeController& theme,
                        LiveLabelFont font, LiveTextRole role, QWidget* parent) {
  QLabel* label =
      liveLabel(text, name, theme, std::move(font), liveTextColour(theme.theme(), role), parent);
  label->setProperty(kLiveTextRoleProperty, static_cast<int>(role));
  return label;
}

// A tap that nobody awaits; a failure (a refused save) changes nothing shown.
void runLiveAction(QCoro::Task<void> task, const char* what) {
  platform::fireAndForget(std::move(task), QString::fromLatin1(what));
}

}  // namespace

LiveScreen::LiveScreen(bool isActive, LiveScreenServices services,
                       VideoPlayerEnvironment playerEnvironment, const ThemeController& theme,
                       QWidget* parent)
    : QWidget(parent),
      active_(isActive),
      theme_(theme),
      playerEnvironment_(std::move(playerEnvironment)),
      windowPause_(std::make_shared<VideoPlayerPauseController>()),
      logic_(new LiveScreenLogic(std::move(services), this)) {
  setObjectName(QStringLiteral("liveScreen"));
  // The player's pill, dialogs and labels follow the page's theme, the window's.
  playerEnvironment_.theme = &theme_;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_);
  buildLoadingPage();
  buildErrorPage();
  buildContentPage();
  connect(logic_, &LiveScreenLogic::changed, this, &LiveScreen::refresh);
  connect(&theme_, &ThemeController::changed, this, &LiveScreen::applyTheme);
  refresh();
  logic_->start();
}

LiveScreen::~LiveScreen() {
  // The logic's loads end before the widgets they would update go.
  disconnect(logic_, nullptr, this, nullptr);
  delete logic_;
  logic_ = nullptr;
}

LiveScreen* LiveScreen::forWindow(AppContext& context, const ThemeController& theme,
                                  QWidget* parent) {
  LiveScreenServices services;
  ApiService* api = &context.api();
  DesktopPreferences* preferences = &context.preferences();
  services.fetchCatalog = [api] { return api->fetchTvLive(); };
  services.openPreferences = [preferences] { return SharedPreferences::getInstance(*preferences); };
  services.clock = context.videoPlayerEnvironment().clock;
  return new LiveScreen(false, std::move(services), context.videoPlayerEnvironment(), theme, parent);
}

VideoPlayerWidget* LiveScreen::player() const { return player_.data(); }

void LiveScreen::setPageActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  syncPlayer();
}

// ---- building ----

void LiveScreen::buildLoadingPage() {
  loadingPage_ = new QWidget(pages_);
  loadingPage_->setObjectName(QStringLiteral("liveLoading"));
  auto* layout = new QVBoxLayout(loadingPage_);
  layout->addStretch(1);
  layout->addWidget(new ProgressSpinner(theme_, lm::kSpinner, loadingPage_), 0, Qt::AlignCenter);
  layout->addStretch(1);
  pages_->addWidget(loadingPage_);
}

void LiveScreen::buildErrorPage() {
  auto* errorPage = new StateView(QStringLiteral("liveError"), pages_);
  errorPage_ = errorPage;
  errorText_ =
      liveThemedLabel(QString(), QStringLiteral("liveErrorText"), theme_,
                      liveLabelFont(&TextTheme::bodyLarge), LiveTextRole::secondary, errorPage);
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  errorPage->addPart(errorText_, {});
  errorPage->addSpacing(lm::kSectionGap);
  errorPage
      ->addRetry(QStringLiteral("重试"), QStringLiteral("liveRetryButton"),
                 [this] { runLiveAction(logic_->loadLiveCatalog(), "live catalogue retry"); },
                 Qt::AlignCenter)
      ->setCursor(Qt::PointingHandCursor);
  pages_->addWidget(errorPage_);
}

void LiveScreen::buildContentPage() {
  contentPage_ = new QWidget(pages_);
  contentPage_->setObjectName(QStringLiteral("liveContent"));
  auto* column = new QVBoxLayout(contentPage_);
  column->setContentsMargins(lm::kPagePadding, lm::kPagePadding, lm::kPagePadding, lm::kPagePadding);
  column->setSpacing(lm::kSectionGap);
  column->addWidget(buildHeader());
  auto* body = new QHBoxLayout;
  body->setSpacing(lm::kSectionGap);
  body->addWidget(buildGroupColumn());
  auto* right = new QVBoxLayout;
  right->setSpacing(lm::kSectionGap);
  playerArea_ = new QWidget(contentPage_);
  playerArea_->setObjectName(QStringLiteral("livePlayerArea"));
  playerArea_->setAttribute(Qt::WA_StyledBackground);
  playerArea_->setStyleSheet(
      QStringLiteral("#livePlayerArea { background: %1; border-radius: %2px; }")
          .arg(QColor::fromRgba(live_colors::kPlayerBackground).name())
          .arg(lm::kPlayerRadius));
  auto* playerLayout = new QVBoxLayout(playerArea_);
  playerLayout->setContentsMargins(0, 0, 0, 0);
  playerHint_ = liveLabel(QStringLiteral("请选择一个频道开始观看"),
                          QStringLiteral("livePlayerHint"), theme_, liveLabelFont(lm::kHintSize),
                          QColor::fromRgba(live_colors::kPlayerHint), playerArea_);
  playerHint_->setAlignment(Qt::AlignCenter);
  playerLayout->addWidget(playerHint_);
  right->addWidget(playerArea_, lm::kPlayerShare);
  right->addWidget(buildChannelPanel(), lm::kPanelShare);
  body->addLayout(right, 1);
  column->addLayout(body, 1);
  pages_->addWidget(contentPage_);
}

QWidget* LiveScreen::buildHeader() {
  auto* header = new QWidget(contentPage_);
  header->setObjectName(QStringLiteral("liveHeader"));
  header->setFixedHeight(lm::kHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(lm::kHeaderGap);
  auto* tile = new QLabel(header);
  tile->setObjectName(QStringLiteral("liveHeaderIcon"));
  tile->setFixedSize(lm::kHeaderIconTile, lm::kHeaderIconTile);
  tile->setAlignment(Qt::AlignCenter);
  QColor tileFill = QColor::fromRgba(live_colors::kAccent);
  tileFill.setAlphaF(live_colors::kGroupHighlightAlpha);
  tile->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                          .arg(tileFill.name(QColor::HexArgb))
                          .arg(lm::kHeaderTileRadius));
  tile->setPixmap(AppIcons::icon(AppIcon::liveTv, QColor::fromRgba(live_colors::kAccent), lm::kHeaderIcon)
                      .pixmap(lm::kHeaderIcon, lm::kHeaderIcon));
  row->addWidget(tile);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(lm::kTitleLineGap);
  titles->addStretch(1);
  titles->addWidget(liveThemedLabel(QStringLiteral("电视直播"), QStringLiteral("liveTitle"), theme_,
                                    liveLabelFont(lm::kTitleSize, 700), LiveTextRole::primary,
                                    header));
  counts_ = liveThemedLabel(QString(), QStringLiteral("liveCounts"), theme_,
                            liveLabelFont(lm::kSubtitleSize), LiveTextRole::secondary, header);
  titles->addWidget(counts_);
  titles->addStretch(1);
  row->addLayout(titles);
  row->addStretch(1);
  auto* badge = new LiveBadge(theme_, header);
  badge->setObjectName(QStringLiteral("liveBadge"));
  row->addWidget(badge);
  auto* refresh = new IconButton(AppIcon::refresh, QStringLiteral("刷新直播源"), theme_,
                                 lm::kRefreshButton, lm::kRefreshIcon, header);
  refresh->setObjectName(QStringLiteral("liveRefreshButton"));
  connect(refresh, &QAbstractButton::clicked, this,
          [this] { runLiveAction(logic_->loadLiveCatalog(), "live catalogue refresh"); });
  row->addWidget(refresh);
  return header;
}

QWidget* LiveScreen::buildGroupColumn() {
  auto* scroll = new QScrollArea(contentPage_);
  scroll->setObjectName(QStringLiteral("liveGroupColumn"));
  scroll->setFixedWidth(lm::kGroupColumnWidth);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  content->setObjectName(QStringLiteral("liveGroupList"));
  groupList_ = new QVBoxLayout(content);
  groupList_->setContentsMargins(0, 0, 0, 0);
  groupList_->setSpacing(lm::kGroupItemGap);
  groupList_->addWidget(
      liveThemedLabel(QStringLiteral("直播分组"), QStringLiteral("liveGroupCaption"), theme_,
                      liveLabelFont(lm::kCaptionSize, 600), LiveTextRole::hint, content));
  favoritesEntry_ =
      new LiveGroupItem(LiveGroupItem::Glyph::star, QStringLiteral("我的收藏"), theme_, content);
  favoritesEntry_->setObjectName(QStringLiteral("liveFavoritesEntry"));
  connect(favoritesEntry_, &QAbstractButton::clicked, this,
          [this] { logic_->showChannelCollection(true); });
  groupList_->addWidget(favoritesEntry_);
  recentEntry_ =
      new LiveGroupItem(LiveGroupItem::Glyph::history, QStringLiteral("最近观看"), theme_, content);
  recentEntry_->setObjectName(QStringLiteral("liveRecentEntry"));
  connect(recentEntry_, &QAbstractButton::clicked, this,
          [this] { logic_->showChannelCollection(false); });
  groupList_->addWidget(recentEntry_);
  groupList_->addStretch(1);
  scroll->setWidget(content);
  seeThrough(scroll, content);
  return scroll;
}

QWidget* LiveScreen::buildChannelPanel() {
  auto* panel = new QWidget(contentPage_);
  panel->setObjectName(QStringLiteral("liveChannelPanel"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(lm::kPanelGap);
  auto* title = new QHBoxLayout;
  title->setSpacing(lm::kPanelGap);
  title->addWidget(liveThemedLabel(QStringLiteral("频道列表"), QStringLiteral("liveChannelTitle"),
                                   theme_, liveLabelFont(lm::kPanelTitleSize, 600),
                                   LiveTextRole::primary, panel));
  star_ = new LiveStarButton(theme_, panel);
  star_->setObjectName(QStringLiteral("liveFavoriteButton"));
  connect(star_, &QAbstractButton::clicked, this,
          [this] { runLiveAction(logic_->toggleFavorite(), "live favourite toggle"); });
  title->addWidget(star_);
  title->addStretch(1);
  channelCount_ = liveThemedLabel(QString(), QStringLiteral("liveChannelCount"), theme_,
                                  liveLabelFont(lm::kSubtitleSize), LiveTextRole::secondary, panel);
  title->addWidget(channelCount_);
  column->addLayout(title);

  channelBody_ = new QStackedWidget(panel);
  emptyChannels_ =
      liveThemedLabel(QStringLiteral("暂无频道"), QStringLiteral("liveChannelEmpty"), theme_,
                      liveLabelFont(&TextTheme::bodyMedium), LiveTextRole::hint, channelBody_);
  emptyChannels_->setAlignment(Qt::AlignCenter);
  channelBody_->addWidget(emptyChannels_);
  channelScroll_ = new QScrollArea(channelBody_);
  channelScroll_->setObjectName(QStringLiteral("liveChannelScroll"));
  channelScroll_->setWidgetResizable(true);
  channelScroll_->setFrameShape(QFrame::NoFrame);
  channelScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_ = new LiveChannelGrid(
      [this](const Json& entry, int index, QWidget* parent) { return buildTile(entry, index, parent); },
      channelScroll_);
  grid_->setObjectName(QStringLiteral("liveChannelGrid"));
  channelScroll_->setWidget(grid_);
  seeThrough(channelScroll_, grid_);
  connect(channelScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { showVisibleTiles(); });
  channelScroll_->viewport()->installEventFilter(this);
  channelBody_->addWidget(channelScroll_);
  column->addWidget(channelBody_, 1);
  return panel;
}

void LiveScreen::applyTheme() {
  const AppThemeData& data = theme_.theme();
  for (QLabel* label : findChildren<QLabel*>()) {
    const QVariant role = label->property(kLiveTextRoleProperty);
    if (!role.isValid()) continue;
    label->setStyleSheet(liveLabelStyle(liveTextColour(data, static_cast<LiveTextRole>(role.toInt()))));
  }
  update();
}

// ---- showing the state ----

void LiveScreen::refresh() {
  if (logic_ == nullptr) return;
  if (logic_->isLoading()) {
    pages_->setCurrentWidget(loadingPage_);
  } else if (logic_->errorMessage() && !logic_->catalog()) {
    errorText_->setText(*logic_->errorMessage());
    pages_->setCurrentWidget(errorPage_);
  } else {
    pages_->setCurrentWidget(contentPage_);
  }
  rebuildGroups();
  refreshGroupHighlights();
  refreshChannels();
  syncPlayer();
}

void LiveScreen::rebuildGroups() {
  if (shownCatalogVersion_ == logic_->catalogVersion()) return;
  shownCatalogVersion_ = logic_->catalogVersion();
  for (LiveGroupItem* item : groupItems_) {
    item->hide();
    item->deleteLater();  // its own click may be running
  }
  groupItems_.clear();
  const Json& groups = logic_->groups();
  QWidget* content = favoritesEntry_->parentWidget();
  const int firstGroupRow = groupList_->indexOf(recentEntry_) + 1;
  for (std::size_t index = 0; index < groups.size(); ++index) {
    const int position = static_cast<int>(index);
    auto* item = new LiveGroupItem(LiveGroupItem::Glyph::group,
                                   live_channels::groupName(groups[index], position), theme_, content);
    item->setObjectName(QStringLiteral("liveGroup%1").arg(position));
    connect(item, &QAbstractButton::clicked, this, [this, position] { logic_->selectGroup(position); });
    groupList_->insertWidget(firstGroupRow + position, item);
    groupItems_.push_back(item);
  }
}

void LiveScreen::refreshGroupHighlights() {
  favoritesEntry_->setIconAccent(logic_->showFavorites());
  recentEntry_->setIconAccent(logic_->showRecent());
  for (std::size_t index = 0; index < groupItems_.size(); ++index) {
    groupItems_[index]->setSelected(static_cast<int>(index) == logic_->selectedGroupIndex());
  }
}

void LiveScreen::refreshChannels() {
  const Json& channels = logic_->channels();
  const int count = static_cast<int>(channels.size());
  counts_->setText(
      QStringLiteral("%1 个频道分组 · %2 个频道").arg(logic_->groups().size()).arg(count));
  channelCount_->setText(QStringLiteral("%1 个频道").arg(count));
  const auto& selected = logic_->selectedChannel();
  star_->setVisible(selected.has_value());
  if (selected) star_->setFavorite(logic_->isFavorite(*selected));
  channelBody_->setCurrentWidget(count == 0 ? static_cast<QWidget*>(emptyChannels_) : channelScroll_);
  highlightedKey_ = selected ? live_channels::channelKey(*selected) : QString();
  // Which list is shown, and the state it was taken from.
  const int source = logic_->showFavorites() ? -1 : logic_->showRecent() ? -2 : logic_->selectedGroupIndex();
  const std::array<int, 3> listing = {
      source, logic_->catalogVersion(),
      source < 0 ? logic_->listsVersion() : 0};
  if (listing != shownListing_) {
    shownListing_ = listing;
    grid_->setItems(channels);
    channelScroll_->verticalScrollBar()->setValue(0);
    showVisibleTiles();
    return;
  }
  refreshTileHighlights();
}

void LiveScreen::refreshTileHighlights() {
  const Json& channels = grid_->items();
  for (const auto& [index, tile] : grid_->tiles()) {
    tile->setHighlighted(selectedKeyMatches(channels[static_cast<std::size_t>(index)]));
  }
}

bool LiveScreen::selectedKeyMatches(const Json& entry) const {
  return logic_->selectedChannel().has_value() && entry.is_object() &&
         live_channels::channelKey(entry) == highlightedKey_;
}

void LiveScreen::showVisibleTiles() {
  grid_->showRange(channelScroll_->verticalScrollBar()->value(), channelScroll_->viewport()->height());
}

bool LiveScreen::eventFilter(QObject* watched, QEvent* event) {
  if (channelScroll_ != nullptr && watched == channelScroll_->viewport() &&
      event->type() == QEvent::Resize) {
    showVisibleTiles();
  }
  return QWidget::eventFilter(watched, event);
}

LiveChannelTile* LiveScreen::buildTile(const Json& entry, int index, QWidget* parent) {
  auto* tile = new LiveChannelTile(live_channels::channelName(entry, index), theme_, parent);
  tile->setObjectName(QStringLiteral("liveChannelTile%1").arg(index));
  tile->setHighlighted(selectedKeyMatches(entry));
  connect(tile, &QAbstractButton::clicked, this, [this, entry] {
    runLiveAction(logic_->selectChannel(entry), "live channel selection");
  });
  return tile;
}

// ---- the embedded player ----

void LiveScreen::syncPlayer() {
  if (logic_ == nullptr) return;
  const auto& selected = logic_->selectedChannel();
  const bool playable = selected && live_channels::isPlayableChannel(*selected);
  playerHint_->setVisible(!playable);
  if (!playable || !active_) {
    releasePlayer();
    return;
  }
  if (player_ && playerChannel_ == *selected) return;
  playerChannel_ = *selected;
  VideoPlayerParameters parameters;
  parameters.url = live_channels::memberText(*selected, "originalUrl");
  parameters.sourceCode = live_channels::memberText(*selected, "sourceCode");
  parameters.autoPlay = true;
  parameters.isLive = true;
  parameters.resumePositionMs = 0;
  parameters.hasPreviousEpisode = false;
  parameters.hasNextEpisode = false;
  parameters.useDanmakuCloudParse = false;
  parameters.pauseController = windowPause_;
  const QPointer<LiveScreen> page(this);
  parameters.onPreviousChannel = [page] {
    if (page && page->logic_) runLiveAction(page->logic_->switchChannel(-1), "live previous channel");
  };
  parameters.onNextChannel = [page] {
    if (page && page->logic_) runLiveAction(page->logic_->switchChannel(1), "live next channel");
  };
  if (player_) {
    player_->setParameters(std::move(parameters));
    return;
  }
  // The picture is drawn into images: an OpenGL surface would switch the whole
  // window to OpenGL composition, which Qt keeps after the surface is gone, so
  // every page shown after a visit here would be composed through OpenGL.
  // Only this page's player area is marked; the rest of the window chooses
  // for itself.
  platform::drawVideoPicturesAsImages(playerArea_);
  player_ = new VideoPlayerWidget(std::move(parameters), playerEnvironment_, playerArea_);
  player_->setObjectName(QStringLiteral("livePlayer"));
  playerArea_->layout()->addWidget(player_);
  player_->show();
}

// The window itself went (hidden to the tray or by the boss key), not just this page: by the
// time its children hear of it the window no longer counts as visible.
void LiveScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous() || window()->isVisible() || pausedWithWindow_) return;
  pausedWithWindow_ = true;
  runLiveAction(windowPause_->setPaused(true), "live pause with the window");
}

void LiveScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous() || !std::exchange(pausedWithWindow_, false)) return;
  runLiveAction(windowPause_->setPaused(false), "live resume with the window");
}

void LiveScreen::releasePlayer() {
  if (!player_) return;
  // The component's destruction hands the engine player to the window's
  // release queue; deleted on the next turn, never inside its own key press.
  VideoPlayerWidget* leaving = player_;
  player_ = nullptr;
  playerChannel_ = Json();
  leaving->hide();
  playerArea_->layout()->removeWidget(leaving);
  leaving->deleteLater();
}

}  // namespace vorn
