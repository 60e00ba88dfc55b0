#pragma once

#include <QObject>

namespace vorn {

// A boolean that pages watch: false while the main screen starts, true from
// its ready on.
class StartupReadyNotifier : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  bool value() const { return value_; }
  void setValue(bool value) {
    if (value_ == value) return;
    value_ = value;
    emit changed(value_);
  }

 signals:
  void changed(bool value);

 private:
  bool value_ = false;
};

// A page that wants to know whether it is the one shown: pages laid aside
// pause their animations and players.
class ActivatablePage {
 public:
  virtual ~ActivatablePage() = default;
  virtual void setPageActive(bool active) = 0;
};

}  // namespace vorn
