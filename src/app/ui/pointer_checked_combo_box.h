#pragma once

#include <QComboBox>
#include <QPointer>

namespace vorn {

// A drop-down whose hover look follows the pointer also after its list closes.
//
// Its list takes the pointer while it is open, and a list closed by a key
// (Escape) tells the box nothing of where the pointer went meanwhile: on
// Windows no leave reaches the box afterwards, and it would keep the hover
// look of a box under the pointer. So when its list closes, the box is under
// the pointer only when the pointer is on it.
class PointerCheckedComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

  void showPopup() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void leaveUnlessUnderPointer();

  QPointer<QWidget> popup_;
};

}  // namespace vorn
