#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>

#include "platform/core/json.h"

namespace vorn {

class NetworkImageCache;
class ThemeController;
class VideoCard;

// The small round close button on a favourite's poster: a white cross on
// black at 54 %.
class FavoriteRemoveButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit FavoriteRemoveButton(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// One cell of the favourites grid: the video's poster card (a tap opens it)
// with the close button at the poster's top-right corner.
// Object names: "favoriteTile", its "favoriteCard" and "favoriteRemoveButton".
class FavoriteTile : public QWidget {
  Q_OBJECT

 public:
  FavoriteTile(const Json& card, std::function<void()> onOpen, const ThemeController& theme,
               NetworkImageCache& images, QWidget* parent = nullptr);

  VideoCard* videoCard() const { return card_; }
  QAbstractButton* removeButton() const { return remove_; }

 signals:
  void removeRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  VideoCard* card_;
  QAbstractButton* remove_;
};

}  // namespace vorn
