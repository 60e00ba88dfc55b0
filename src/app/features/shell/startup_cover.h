#pragma once

#include <QImage>
#include <QWidget>

namespace vorn {

class ThemeController;

// The main screen's start-up cover: the splash picture (or the built-in
// mark) over the background, and near the bottom "正在同步观看记录" over an
// endless bar.
class StartupCover : public QWidget {
  Q_OBJECT

 public:
  explicit StartupCover(const ThemeController& theme, QWidget* parent = nullptr);

  // A downloaded picture; one that cannot be decoded shows nothing.
  void setSplashPicture(const QByteArray& bytes);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
  QImage splash_;
  bool hasSplash_ = false;
};

}  // namespace vorn
