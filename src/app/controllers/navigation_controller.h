#pragma once

#include <QObject>

namespace vorn {

// The page selected in the main screen's sidebar, shared between the main
// screen and the pages that switch it. Observers hear only real changes.
class NavigationController : public QObject {
  Q_OBJECT

 public:
  explicit NavigationController(QObject* parent = nullptr);

  int index() const { return index_; }

  // Sets the index when it differs from the current one.
  void syncIndex(int index);
  // Switches to the ranking page (index 2).
  void switchTo();

 signals:
  void indexChanged(int index);

 private:
  int index_ = 0;
};

}  // namespace vorn
