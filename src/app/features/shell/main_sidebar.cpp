#include "app/features/shell/main_sidebar.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/clamped_label.h"
#include "app/ui/label_text_color.h"

namespace vorn {

namespace {

const std::array<NavItem, 10>& allNavItems() {
  static const std::array<NavItem, 10> items{{
      {AppIcon::home, QStringLiteral("首页"), QStringLiteral("page")},
      {AppIcon::category, QStringLiteral("全部分类"), QStringLiteral("discover")},
      {AppIcon::trophy, QStringLiteral("排行榜"), QStringLiteral("page")},
      {AppIcon::calendar, QStringLiteral("排期表"), QStringLiteral("page")},
      {AppIcon::liveTv, QStringLiteral("直播"), QStringLiteral("page")},
      {AppIcon::heart, QStringLiteral("收藏"), QStringLiteral("page")},
      {AppIcon::history, QStringLiteral("历史"), QStringLiteral("page")},
      {AppIcon::person, QStringLiteral("我的"), QStringLiteral("page")},
      {AppIcon::settings, QStringLiteral("设置"), QStringLiteral("page")},
      {AppIcon::notifications, QStringLiteral("消息"), QStringLiteral("page")},
  }};
  return items;
}

class Divider : public QWidget {
 public:
  Divider(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setFixedHeight(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), theme_.theme().colors.dividerColor);
  }

 private:
  const ThemeController& theme_;
};

// The brand tile of the header: the gradient square with a play sign.
class BrandMark : public QWidget {
 public:
  explicit BrandMark(QWidget* parent) : QWidget(parent) {
    setFixedSize(metrics::kSidebarBrandTile, metrics::kSidebarBrandTile);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    AppIcons::paintBrandMark(painter, rect());
  }
};

}  // namespace

SidebarNavItem::SidebarNavItem(AppIcon icon, const QString& label, const ThemeController& theme,
                               QWidget* parent)
    : QAbstractButton(parent), icon_(icon), theme_(theme) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  // As wide as the list's viewport, also when its scroll bar takes a part of it.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(metrics::kNavItemHeight + 2 * metrics::kNavItemMarginY);
  connect(&theme_, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

void SidebarNavItem::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void SidebarNavItem::setBadgeText(const QString& text) {
  if (badge_ == text) return;
  badge_ = text;
  update();
}

QSize SidebarNavItem::sizeHint() const {
  return QSize(metrics::kSidebarWidth, metrics::kNavItemHeight + 2 * metrics::kNavItemMarginY);
}

void SidebarNavItem::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF tile = QRectF(rect()).adjusted(metrics::kNavItemMarginX, metrics::kNavItemMarginY,
                                              -metrics::kNavItemMarginX,
                                              -metrics::kNavItemMarginY);
  if (selected_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.selectedNavBackground);
    painter.drawRoundedRect(tile, metrics::kNavItemRadius, metrics::kNavItemRadius);
  }
  const double icon = metrics::kNavItemIcon;
  const QRectF iconRect(tile.left() + metrics::kNavItemPaddingX,
                        tile.center().y() - icon / 2, icon, icon);
  const QColor iconColor =
      selected_ ? QColor::fromRgba(AppTheme::kAccent) : theme.colors.textSecondary;
  if (iconPainter_) {
    iconPainter_(painter, iconRect, iconColor);
  } else {
    AppIcons::paint(painter, icon_, iconRect, iconColor);
  }
  const QFont font = theme.font(metrics::kNavItemTextSize, selected_ ? 600 : 400);
  painter.setFont(font);
  painter.setPen(selected_ ? theme.colors.textPrimary : theme.colors.textSecondary);
  const double textLeft = iconRect.right() + metrics::kNavItemIconGap;
  const QRectF textBox(textLeft, tile.top(), tile.right() - metrics::kNavItemPaddingX - textLeft,
                       tile.height());
  painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                   elideToWidth(text(), QFontMetrics(font), int(textBox.width())));
  if (!badge_.isEmpty()) paintBadge(painter, tile, theme);
}

void SidebarNavItem::paintBadge(QPainter& painter, const QRectF& tile, const AppThemeData& theme) {
  const QFont font = theme.font(metrics::kUnreadBadgeTextSize, 600);
  const double height = metrics::kUnreadBadgeMinWidth;
  const double width =
      std::max<double>(metrics::kUnreadBadgeMinWidth, QFontMetricsF(font).horizontalAdvance(badge_) + 10);
  const QRectF pill(tile.right() - metrics::kNavItemPaddingX - width, tile.center().y() - height / 2,
                    width, height);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(AppTheme::kError));
  painter.drawRoundedRect(pill, height / 2, height / 2);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(pill, Qt::AlignCenter, badge_);
}

MainSidebar::MainSidebar(const QString& appName, const ThemeController& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
  setObjectName(QStringLiteral("sidebar"));
  setFixedWidth(metrics::kSidebarWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildHeader(appName));
  column->addWidget(new Divider(theme_, this));

  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("sidebarNavList"));
  auto* listColumn = new QVBoxLayout(list);
  listColumn->setContentsMargins(0, metrics::kSidebarListTopGap, 0, metrics::kSidebarListTopGap);
  listColumn->setSpacing(0);
  const auto items = navItems();
  items_.assign(items.size(), nullptr);
  for (int index = 0; index < static_cast<int>(items.size()); ++index) {
    if (index == kSettingsIndex) continue;
    auto* item = new SidebarNavItem(items[index].icon, items[index].label, theme_, list);
    item->setObjectName(QStringLiteral("navItem%1").arg(index));
    connect(item, &QAbstractButton::clicked, this, [this, index] { emit navItemClicked(index); });
    listColumn->addWidget(item);
    items_[index] = item;
  }
  customArea_ = new QWidget(list);
  customArea_->setObjectName(QStringLiteral("sidebarCustomPages"));
  auto* customColumn = new QVBoxLayout(customArea_);
  customColumn->setContentsMargins(0, 0, 0, 0);
  customColumn->setSpacing(0);
  customArea_->hide();
  listColumn->addWidget(customArea_);
  listColumn->addStretch(1);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("sidebarScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setWidget(list);
  scroll->viewport()->setAutoFillBackground(false);
  list->setAutoFillBackground(false);
  column->addWidget(scroll, 1);

  column->addWidget(new Divider(theme_, this));
  userArea_ = new QWidget(this);
  userArea_->setObjectName(QStringLiteral("sidebarUserArea"));
  new QVBoxLayout(userArea_);
  userArea_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(userArea_);
  settingsTile_ = new SidebarNavItem(AppIcon::settings, items[kSettingsIndex].label, theme_, this);
  settingsTile_->setObjectName(QStringLiteral("settingsTile"));
  connect(settingsTile_, &QAbstractButton::clicked, this, &MainSidebar::settingsClicked);
  column->addWidget(settingsTile_);
  column->addSpacing(metrics::kSidebarListTopGap);

  applyTheme();
  connect(&theme_, &ThemeController::changed, this, [this] { applyTheme(); });
}

std::span<const NavItem> MainSidebar::navItems() { return allNavItems(); }

QWidget* MainSidebar::buildHeader(const QString& appName) {
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("sidebarHeader"));
  header->setFixedHeight(metrics::kSidebarHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(metrics::kSidebarHeaderInset, 0, metrics::kSidebarHeaderInset, 0);
  row->setSpacing(10);
  row->addWidget(new BrandMark(header));
  brandName_ = new QLabel(appName, header);
  brandName_->setObjectName(QStringLiteral("sidebarAppName"));
  row->addWidget(brandName_, 1);
  return header;
}

void MainSidebar::setSelectedIndex(int index, bool customPageSelected) {
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    if (items_[i]) items_[i]->setSelected(!customPageSelected && i == index);
  }
  // The settings tile keeps its own look; the settings page has no list item.
}

void MainSidebar::setBadgeText(int index, const QString& text) {
  if (index >= 0 && index < static_cast<int>(items_.size()) && items_[index]) {
    items_[index]->setBadgeText(text);
  }
}

void MainSidebar::applyTheme() {
  const AppThemeData& theme = theme_.theme();
  QFont font = theme.font(metrics::kSidebarBrandTextSize, 700);
  font.setLetterSpacing(QFont::AbsoluteSpacing, metrics::kSidebarBrandLetterSpacing);
  brandName_->setFont(font);
  QPalette palette = brandName_->palette();
  palette.setColor(QPalette::WindowText, theme.colors.textPrimary);
  setPaletteKeptByStyle(brandName_, palette);
  update();
}

void MainSidebar::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.fillRect(rect(), theme.colors.sidebarBackground);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(theme.colors.borderColor, metrics::kSidebarBorder));
  const double x = width() - metrics::kSidebarBorder / 2;
  painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}

}  // namespace vorn
