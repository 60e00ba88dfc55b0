#pragma once

#include <QComboBox>
#include <QPointer>

namespace vorn {

class ThemeController;

// A drop-down whose box and list the style sheets draw; this draws its arrow
// in the theme's secondary text colour, which no sheet rule can give it.
//
// Its list takes the pointer while it is open, and a list closed by a key
// (Escape) tells the box nothing of where the pointer went meanwhile: on
// Windows no leave reaches the box afterwards, and it would keep the hover
// look of a box under the pointer. So when its list closes, the box is under
// the pointer only when the pointer is on it.
class ThemedComboBox : public QComboBox {
 public:
  ThemedComboBox(const ThemeController& theme, QWidget* parent = nullptr);

  void showPopup() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void leaveUnlessUnderPointer();

  const ThemeController& theme_;
  QPointer<QWidget> popup_;
};

}  // namespace vorn
