#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "platform/async/lifetime_guard.h"

namespace vorn {

class NetworkImageCache;

// A commenter's round avatar: the picture when it loads, else the name's
// first letter ("访" without a name) in the accent colour on a light tint.
class CommentAvatar : public QWidget {
  Q_OBJECT

 public:
  // `images` may be null: the letter only.
  CommentAvatar(const QString& url, const QString& name, int radius, NetworkImageCache* images,
                QWidget* parent = nullptr);

  const QString& letter() const { return letter_; }
  bool hasPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString letter_;
  QImage picture_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
