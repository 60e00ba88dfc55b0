#pragma once

#include <QObject>

namespace vorn {

// A double that tells its listeners when it changes: the player's position in seconds, the
// windowed player's height.
class DoubleNotifier : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  double value() const { return value_; }
  // Tells the listeners on every change.
  void setValue(double value) {
    if (value == value_) return;
    value_ = value;
    emit changed(value_);
  }

 signals:
  void changed(double value);

 private:
  double value_ = 0.0;
};

}  // namespace vorn
