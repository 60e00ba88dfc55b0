#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <functional>

#include "app/features/browse/ranking_page.h"
#include "app/ui/cover_pixmap.h"
#include "platform/async/lifetime_guard.h"

class QVariantAnimation;

namespace vorn {

class NetworkImageCache;
class ThemeController;

// A board button of the ranking page's header ("日榜", "周榜", "月榜").
class RankingBoardButton : public QAbstractButton {
  Q_OBJECT

 public:
  RankingBoardButton(const QString& label, int glyph, const ThemeController& theme,
                     QWidget* parent);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  bool isHovered() const { return hovered_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int glyph_;
  const ThemeController& theme_;
  bool selected_ = false;
  bool hovered_ = false;
};

// A category chip of the ranking page's filter bar.
class RankingCategoryChip : public QAbstractButton {
  Q_OBJECT

 public:
  RankingCategoryChip(const QString& label, qint64 id, const ThemeController& theme,
                      QWidget* parent);
  qint64 id() const { return id_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  bool isHovered() const { return hovered_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  qint64 id_;
  const ThemeController& theme_;
  bool selected_ = false;
  bool hovered_ = false;
};

// One ranking row: rank column, poster, information and (wide) heat panel.
// Without an id it shows the default pointer and takes no tap.
class RankingRow : public QWidget {
  Q_OBJECT

 public:
  RankingRow(RankingPage::Row row, std::function<void()> onTap, const ThemeController& theme,
             NetworkImageCache& images, QWidget* parent);
  const RankingPage::Row& row() const { return row_; }
  bool isTappable() const { return static_cast<bool>(onTap_); }
  bool isHovered() const { return hovered_; }
  bool isCompact() const;
  // The poster's box (without the hover growth) at the row's width.
  QSizeF posterBoxSize() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor rankColor() const;
  QColor rankInk() const;
  void paintRankColumn(QPainter& painter, const QRectF& box) const;
  void paintPoster(QPainter& painter, const QRectF& box) const;
  void paintInformation(QPainter& painter, const QRectF& box) const;
  void paintHeatPanel(QPainter& painter, const QRectF& box) const;

  RankingPage::Row row_;
  std::function<void()> onTap_;
  const ThemeController& theme_;
  QImage poster_;
  mutable CoverPixmap cover_;  // the poster scaled for its box
  bool posterFailed_ = false;
  bool hovered_ = false;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
