#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace vorn {

// Watches the pointer over an area and everything in it (the picture with its
// controls, in the window or in full screen), whichever child the events go
// to: presses, releases, movement and entering, and leaving the area.
class PlayerPointerWatcher : public QObject {
  Q_OBJECT

 public:
  struct Handlers {
    std::function<void()> pressed;
    std::function<void()> released;
    std::function<void()> moved;
    std::function<void()> left;
  };

  PlayerPointerWatcher(QWidget* area, Handlers handlers, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool inArea(QObject* watched) const;

  QPointer<QWidget> area_;
  Handlers handlers_;
};

}  // namespace vorn
