#pragma once

#include <QWidget>

#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

class QLabel;

namespace vorn {

class NetworkImageCache;
class ThemeController;

// "继续上次观看？": the poster, the seconds left, the title, the episode and
// position, "稍后再看" and "继续观看".
class ResumePromptCard : public QWidget {
  Q_OBJECT

 public:
  ResumePromptCard(const ThemeController& theme, NetworkImageCache& images, QWidget* parent);

  void showEntry(const vorn::Json& entry, int secondsLeft);
  void setSecondsLeft(int seconds);

 signals:
  void dismissRequested();
  void resumeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void loadPoster(const QString& url);
  void fitHeightToTexts();

  const ThemeController& theme_;
  NetworkImageCache& images_;
  QLabel* poster_;
  QLabel* badge_;
  QLabel* title_;
  QLabel* detail_;
  QString posterUrl_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
