#pragma once

#include <QPointer>
#include <QWidget>

namespace vorn {

// A modal surface of the player inside its window: a dark barrier over the
// whole window (a click on it, or Escape, closes it) and a dark panel, along
// the bottom edge (the options sheet, the track pickers) or in the centre (the
// skip settings dialog). It follows the window's size, lies above the
// full-screen page, and deletes itself when closed.
class PlayerModal : public QWidget {
  Q_OBJECT

 public:
  enum class Placement { bottom, centre };

  PlayerModal(QWidget* anyWidgetOfWindow, Placement placement, int panelWidth,
              const QString& objectName);

  QWidget* panel() const { return panel_; }
  void open();
  // Closes it once, and deletes it later.
  void dismiss();
  bool isDismissed() const { return dismissed_; }

 signals:
  void dismissed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  Placement placement_;
  int panelWidth_;
  QWidget* panel_;
  bool dismissed_ = false;
};

}  // namespace vorn
