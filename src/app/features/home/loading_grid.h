#pragma once

#include <QScrollArea>

class QVariantAnimation;

namespace vorn {

class ThemeController;

// The placeholder of a page of cards while it loads: a scrolling grid of 12
// tiles with a highlight sweeping over them. The sweep runs only while the
// grid is shown, so a page that hid it after loading costs no frames.
class LoadingGrid : public QScrollArea {
  Q_OBJECT

 public:
  struct Layout {
    int columns = 1;
    double tileWidth = 0;
    double tileHeight = 0;
  };

  explicit LoadingGrid(const ThemeController& theme, QWidget* parent = nullptr);

  // The columns for a grid of that width: the width inside the margins over
  // the largest tile plus one spacing, rounded up; the columns share that
  // width less the spacings.
  static Layout layoutFor(double width);
  Layout currentLayout() const;
  int tileCount() const;
  // Where the sweep is, 0..1.
  double sweepPhase() const;
  bool isSweeping() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  class Tiles;

  const ThemeController& theme_;
  Tiles* tiles_;
  QVariantAnimation* sweep_;
};

}  // namespace vorn
