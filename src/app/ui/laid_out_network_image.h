#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <functional>

#include "platform/async/lifetime_guard.h"

class QWidget;

namespace vorn::platform {
class ImageSource;
}  // namespace vorn::platform

namespace vorn {

// A network image for a widget whose box follows the size the layout gives
// it: asked for once the widget has its size (the fetch waits for the event
// loop), and asked again for a new size once that size has held, since a
// resize drag passes through many. `box` gives the box in logical pixels for
// the widget's current size; `apply` gets the image decoded for the box last
// asked for, `onFailure` runs when it cannot be loaded. Both run only while
// this object lives.
class LaidOutNetworkImage : public QObject {
  Q_OBJECT

 public:
  LaidOutNetworkImage(QWidget& owner, platform::ImageSource& images,
                      std::function<QSizeF()> box, std::function<void(QImage)> apply,
                      std::function<void()> onFailure = {});

  // Shows the image at `url` (empty: none) from now on.
  void setUrl(const QString& url);
  // Asks before the layout has given the widget its size too: `box` then
  // answers for the size the widget asks for.
  void askBeforeLayout() { askBeforeLayout_ = true; }
  // The device pixels the image was last asked for (empty: not yet).
  QSize askedPixels() const { return asked_; }
  // Whether the image shown was drawn for the box the widget has now.
  bool showsCurrentBox() const;
  const QString& url() const { return url_; }
  const QWidget& owner() const { return owner_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QSize boxPixels() const;
  bool showCached(const QSize& pixels);
  void load();
  void followResize();

  QWidget& owner_;
  platform::ImageSource& images_;
  std::function<QSizeF()> box_;
  std::function<void(QImage)> apply_;
  std::function<void()> onFailure_;
  QString url_;
  QSize asked_;
  QSize shownPixels_;  // the box of the image shown (empty: none)
  bool shown_ = false;
  bool askBeforeLayout_ = false;
  QTimer settle_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
