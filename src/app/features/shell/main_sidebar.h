#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/theme/app_icons.h"

class QLabel;
class QPainter;

namespace vorn {

class ThemeController;
struct AppThemeData;

// One navigation item of the main screen; its index is its place in
// MainSidebar::navItems().
struct NavItem {
  AppIcon icon;
  QString label;
  QString kind;  // "page", or "discover" for the category page
};

// A navigation tile: icon and label; selected, it sits on the selected-item
// colour with an accent icon.
class SidebarNavItem : public QAbstractButton {
  Q_OBJECT

 public:
  SidebarNavItem(AppIcon icon, const QString& label, const ThemeController& theme,
                 QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // The unread badge at the end of the tile; empty shows none.
  void setBadgeText(const QString& text);
  const QString& badgeText() const { return badge_; }
  // Draws the icon instead of the AppIcon (the custom pages' own glyphs).
  using IconPainter = std::function<void(QPainter&, const QRectF&, const QColor&)>;
  void setIconPainter(IconPainter painter) { iconPainter_ = std::move(painter); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintBadge(QPainter& painter, const QRectF& tile, const AppThemeData& theme);

  AppIcon icon_;
  const ThemeController& theme_;
  bool selected_ = false;
  QString badge_;
  IconPainter iconPainter_;
};

// The main screen's sidebar, 200 wide: the brand header, the navigation
// items (all but the settings page), the user area and the settings tile.
class MainSidebar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSettingsIndex = 8;

  MainSidebar(const QString& appName, const ThemeController& theme, QWidget* parent = nullptr);

  // The ten items in index order.
  static std::span<const NavItem> navItems();

  // Marks the item of the index as selected (none while a custom page is).
  void setSelectedIndex(int index, bool customPageSelected = false);
  void setBadgeText(int index, const QString& text);
  // Where the user area (sign-in or the signed-in user) goes.
  QWidget* userArea() const { return userArea_; }
  // Under the navigation items: the heading "自定义" and the custom pages'
  // items, which the main screen fills.
  QWidget* customArea() const { return customArea_; }

 signals:
  void navItemClicked(int index);
  void settingsClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildHeader(const QString& appName);
  void applyTheme();

  const ThemeController& theme_;
  QLabel* brandName_ = nullptr;
  std::vector<SidebarNavItem*> items_;  // by index; null for the settings page
  SidebarNavItem* settingsTile_ = nullptr;
  QWidget* userArea_ = nullptr;
  QWidget* customArea_ = nullptr;
};

}  // namespace vorn
