#pragma once

#include <QString>

namespace vorn::testing {

// Clips made by ffmpeg (lavfi test pattern and tone, 160x90, 25 fps) at test
// time, in a folder under the system's temporary folder that the test
// processes share.
class MediaClips {
 public:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 90;

  // Fails the calling test program when ffmpeg is missing or fails.
  static const MediaClips& get();

  QString folder() const { return folder_; }
  // 2 s, H.264 and AAC in MP4: for tests that play a clip to its end.
  QString clip2() const { return folder_ + QStringLiteral("/clip2.mp4"); }
  // 15 s, H.264 and AAC in MP4.
  QString clip15() const { return folder_ + QStringLiteral("/clip15.mp4"); }
  // 50 s, H.264 and AAC in MP4.
  QString clip50() const { return folder_ + QStringLiteral("/clip50.mp4"); }
  // 15 s in Matroska with two audio tracks ("chi" titled 国语 and "eng"
  // titled English) and one subtitle track ("chi", titled 中文).
  QString tracksClip() const { return folder_ + QStringLiteral("/tracks.mkv"); }

 private:
  explicit MediaClips(QString folder);
  QString folder_;
};

}  // namespace vorn::testing
