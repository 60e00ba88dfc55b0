#pragma once

#include <QTimer>
#include <QWidget>

namespace vorn {

// A white turning arc over the picture: the player is still loading.
class PlayerSpinner : public QWidget {
  Q_OBJECT

 public:
  PlayerSpinner(int size, int stroke, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int stroke_;
  int angle_ = 0;
  QTimer turn_;
};

}  // namespace vorn
