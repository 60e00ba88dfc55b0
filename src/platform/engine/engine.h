#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace vorn::platform {

// One application instance per top-level window. The host (or the window
// registry, for later windows) creates an Engine for each window and runs the
// application's entry routine on it; everything the application creates for
// that window is parented to the Engine and dies with it.
class Engine : public QObject {
  Q_OBJECT

 public:
  Engine(int windowId, QString launchText, QWidget* window);
  ~Engine() override;

  int windowId() const { return windowId_; }
  const QString& launchText() const { return launchText_; }
  QWidget* window() const { return window_; }

  // Installs the application's root widget as the window's only content.
  // firstFrame() is emitted once, on the event-loop turn after the first root
  // has been laid out.
  void setRootWidget(QWidget* root);
  QWidget* rootWidget() const { return root_; }
  bool hasProducedFirstFrame() const { return firstFrameDone_; }

 signals:
  void firstFrame();

 private:
  const int windowId_;
  const QString launchText_;
  QPointer<QWidget> window_;
  QPointer<QWidget> root_;
  bool firstFrameDone_ = false;
};

}  // namespace vorn::platform
