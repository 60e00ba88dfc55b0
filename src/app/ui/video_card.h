#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "app/ui/cover_pixmap.h"
#include "platform/core/json.h"

namespace vorn::platform {
class ImageSource;
}  // namespace vorn::platform

namespace vorn {

class ThemeController;

// The poster card of one video as the server sent it: the poster (or a
// placeholder), the remarks badge, the title and the year. A click anywhere
// on the card calls onTap.
class VideoCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::initializer_list<const char*> kTitleKeys = {"vod_name", "name", "title"};
  static constexpr std::initializer_list<const char*> kPosterKeys = {
      "banner_url", "image_url", "slide_image_url", "vod_pic",
      "poster_path", "cover", "thumbnail", "pic"};
  static constexpr std::initializer_list<const char*> kRemarksKeys = {"vod_remarks", "remarks"};
  static constexpr std::initializer_list<const char*> kYearKeys = {"vod_year", "year",
                                                                   "release_year"};

  VideoCard(Json video, std::function<void()> onTap, const ThemeController& theme,
            platform::ImageSource& images, QWidget* parent = nullptr);

  // The text form of the first key whose value, trimmed, is not empty (the
  // text itself is not trimmed); "" when there is none.
  static QString pickFirstNonEmpty(const Json& video, std::initializer_list<const char*> keys);

  const QString& title() const { return title_; }
  // The title as shown: "未知" when there is none.
  QString shownTitle() const;
  const QString& posterUrl() const { return posterUrl_; }
  const QString& remarks() const { return remarks_; }
  // The remarks as the badge shows them at the card's size.
  QString shownRemarks() const;
  const QString& year() const { return year_; }
  bool hasPoster() const { return !poster_.isNull(); }
  const QImage& poster() const { return poster_; }

  QSize sizeHint() const override;
  // The poster box for the card's size: as large as fits at the poster ratio
  // above the texts.
  QRectF posterRect() const;

 signals:
  void posterLoaded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QFont titleFont() const;
  QFont yearFont() const;
  QFont badgeFont() const;
  QString shownRemarksFor(const QRectF& box) const;
  int titleLineHeight() const;
  int yearLineHeight() const;
  int textBlockHeight() const;
  QRectF posterRectFor(const QSize& cardSize) const;
  QSizeF posterBox() const;
  void paintPoster(QPainter& painter, const QRectF& box) const;
  void paintBadge(QPainter& painter, const QRectF& box) const;

  Json video_;
  std::function<void()> onTap_;
  const ThemeController& theme_;
  platform::ImageSource& images_;
  QString title_;
  QString posterUrl_;
  QString remarks_;
  QString year_;
  QImage poster_;
  mutable CoverPixmap cover_;  // the poster scaled for the current box
};

}  // namespace vorn
