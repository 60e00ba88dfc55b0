#pragma once

#include <QObject>

namespace vorn {

// A boolean that others can watch: changed() fires on real changes only.
class ListenableBool : public QObject {
  Q_OBJECT

 public:
  explicit ListenableBool(bool value = false, QObject* parent = nullptr)
      : QObject(parent), value_(value) {}

  bool value() const { return value_; }
  void setValue(bool value) {
    if (value_ == value) return;
    value_ = value;
    emit changed(value_);
  }

 signals:
  void changed(bool value);

 private:
  bool value_;
};

}  // namespace vorn
