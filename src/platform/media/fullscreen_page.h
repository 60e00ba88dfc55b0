#pragma once

#include "platform/platform_api.h"
#include <QPointer>
#include <QWidget>

namespace vorn::platform {

class VideoView;

// The video's full-screen page: covers its top-level window and shows the
// view's picture and controls. The surface stays in the same window, so its
// GL context is kept.
class VORN_PLATFORM_API FullscreenPage : public QWidget {
  Q_OBJECT

 public:
  FullscreenPage(VideoView& view, QWidget* window);

  // The view whose picture the page shows; null once it is gone.
  VideoView* videoView() const { return view_; }
  // The open full-screen page of `window`, or null.
  static FullscreenPage* openIn(QWidget* window);

  void setContent(QWidget* content);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<VideoView> view_;
  QPointer<QWidget> content_;
};

}  // namespace vorn::platform
