#pragma once

#include <QObject>

namespace vorn::testing {

// Holds the replies it is attached to until the test opens it: a reply with
// a closed gate is sent (after its own waits) once open() is called. A gate
// stays open.
class ReplyGate : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  bool isOpen() const { return open_; }
  void open() {
    if (open_) return;
    open_ = true;
    emit opened();
  }

 signals:
  void opened();

 private:
  bool open_ = false;
};

}  // namespace vorn::testing
