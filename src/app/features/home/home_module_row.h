#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/core/json.h"

class QVariantAnimation;

namespace vorn {

class LazyRow;
class NetworkImageCache;
class ThemeController;

// The "换一换" control: a refresh icon that turns half a turn while a
// refresh runs, and takes no click meanwhile.
class ShuffleButton : public QAbstractButton {
  Q_OBJECT

 public:
  ShuffleButton(const ThemeController& theme, QWidget* parent);
  void setRefreshing(bool refreshing);
  bool isRefreshing() const { return refreshing_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
  bool refreshing_ = false;
  double angle_ = 0;
  QVariantAnimation* turn_;
};

// One module row of the home page: the header (accent bar, title, and for
// the guess-you-like row the "换一换" control) over a lazy row of poster
// cards with its two arrows.
class HomeModuleRow : public QWidget {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void(const Json& video)> onOpenVideo;
    std::function<void()> onShuffle;  // only for the guess-you-like row
    std::function<void()> onNext;
    std::function<void()> onPrevious;
    std::function<void(double offset, double maxExtent)> onScrolled;
  };

  HomeModuleRow(const QString& title, Json videos, Callbacks callbacks,
                const ThemeController& theme, NetworkImageCache& images, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  LazyRow* row() const { return row_; }
  ShuffleButton* shuffleButton() const { return shuffle_; }
  void setArrows(bool left, bool right);

 private:
  QString title_;
  Json videos_;
  Callbacks callbacks_;
  LazyRow* row_;
  ShuffleButton* shuffle_ = nullptr;
};

}  // namespace vorn
