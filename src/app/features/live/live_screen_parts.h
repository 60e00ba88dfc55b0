#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>

#include "app/theme/app_icons.h"
#include "platform/core/json.h"

namespace vorn {

class ThemeController;

// An entry of the group column: an icon, a name on one line (cut with an
// ellipsis) and, while selected, the accent behind it and a chevron.
class LiveGroupItem : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Glyph { star, history, group };

  LiveGroupItem(Glyph glyph, const QString& name, const ThemeController& theme,
                QWidget* parent = nullptr);

  // Selected: the accent behind it, accent icon, semi-bold text, chevron.
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // Only the icon in the accent colour (a collection that is shown).
  void setIconAccent(bool accent);
  bool iconAccent() const { return iconAccent_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  const ThemeController& theme_;
  bool selected_ = false;
  bool iconAccent_ = false;
};

// One channel of the channel panel: a play icon and the name on one line.
class LiveChannelTile : public QAbstractButton {
  Q_OBJECT

 public:
  LiveChannelTile(const QString& name, const ThemeController& theme, QWidget* parent = nullptr);

  void setHighlighted(bool highlighted);
  bool isHighlighted() const { return highlighted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
  bool highlighted_ = false;
};

// The star of the channel panel: filled amber for a favourite, else outlined.
class LiveStarButton : public QAbstractButton {
  Q_OBJECT

 public:
  LiveStarButton(const ThemeController& theme, QWidget* parent = nullptr);

  void setFavorite(bool favorite);
  bool isFavorite() const { return favorite_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
  bool favorite_ = false;
};

// The "LIVE" badge with its red dot.
class LiveBadge : public QWidget {
  Q_OBJECT

 public:
  LiveBadge(const ThemeController& theme, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
};

// The channel tiles, at most kTileMaxWidth wide and kTileHeight high, built
// only for the rows near the view (a group may hold thousands of channels).
// The scroll area around it reports the view with showRange(). The grid keeps
// the entries it shows, so its count and its list change in one step and a
// tile is built only from an entry the list holds.
class LiveChannelGrid : public QWidget {
  Q_OBJECT

 public:
  using BuildTile =
      std::function<LiveChannelTile*(const Json& entry, int index, QWidget* parent)>;

  explicit LiveChannelGrid(BuildTile buildTile, QWidget* parent = nullptr);

  // Drops every tile and lays out `entries` (an array; anything else counts
  // as empty) afresh.
  void setItems(Json entries);
  const Json& items() const { return items_; }
  int count() const { return static_cast<int>(items_.size()); }
  void showRange(int top, int height);
  int columns() const { return columns_; }
  int builtCount() const { return static_cast<int>(tiles_.size()); }
  LiveChannelTile* tile(int index) const;
  // Every tile built so far, by index.
  const std::map<int, LiveChannelTile*>& tiles() const { return tiles_; }
  // The top of the row holding `index`.
  int rowTop(int index) const;

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  BuildTile buildTile_;
  Json items_ = Json::array();
  int columns_ = 1;
  int viewTop_ = 0;
  int viewHeight_ = 0;
  std::map<int, LiveChannelTile*> tiles_;
};

// Paints a five-pointed star, filled or as an outline.
void paintLiveStar(QPainter& painter, const QRectF& rect, const QColor& color, bool filled);

}  // namespace vorn
