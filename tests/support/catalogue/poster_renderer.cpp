#include "support/catalogue/poster_renderer.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "support/catalogue/json_values.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn::testing {
namespace {

using json_values::text;

QColor hue(quint32 seed, int shift, int saturation, int value) {
  return QColor::fromHsv(int((seed * 47 + quint32(shift)) % 360), saturation, value);
}

QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void paintBackground(QPainter& painter, const QRect& area, quint32 seed) {
  QLinearGradient gradient(area.topLeft(), area.bottomRight());
  gradient.setColorAt(0, hue(seed, 0, 150, 210));
  gradient.setColorAt(1, hue(seed, 140, 200, 70));
  painter.fillRect(area, gradient);
  // A soft light and a few rings, so posters differ beyond their colour.
  QRadialGradient glow(area.width() * 0.7, area.height() * 0.3, area.width() * 0.6);
  glow.setColorAt(0, QColor(255, 255, 255, 90));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  painter.fillRect(area, glow);
  painter.setPen(QPen(QColor(255, 255, 255, 40), 2));
  painter.setBrush(Qt::NoBrush);
  for (int ring = 1; ring <= 3; ++ring) {
    const int radius = int(area.width() * (0.12 + 0.1 * ring + (seed % 7) * 0.01));
    painter.drawEllipse(QPoint(area.width() / 4 + int(seed % 40), area.height() / 3), radius,
                        radius);
  }
}

}  // namespace

QByteArray PosterRenderer::poster(const QString& title, const QString& subtitle, quint32 seed,
                                  QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  paintBackground(painter, image.rect(), seed);

  // A dark band at the bottom keeps the text readable on any colour.
  const int band = size.height() * 2 / 5;
  QLinearGradient shade(0, size.height() - band, 0, size.height());
  shade.setColorAt(0, QColor(0, 0, 0, 0));
  shade.setColorAt(1, QColor(0, 0, 0, 190));
  painter.fillRect(QRect(0, size.height() - band, size.width(), band), shade);

  const int margin = size.width() / 14;
  QFont titleFont;
  titleFont.setBold(true);
  titleFont.setPixelSize(std::max(14, size.height() / 12));
  painter.setFont(titleFont);
  painter.setPen(Qt::white);
  const QRect titleArea(margin, size.height() / 2, size.width() - 2 * margin,
                        size.height() / 2 - margin - size.height() / 12);
  painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, title);

  QFont subtitleFont;
  subtitleFont.setPixelSize(std::max(10, size.height() / 26));
  painter.setFont(subtitleFont);
  painter.setPen(QColor(255, 255, 255, 210));
  painter.drawText(QRect(margin, size.height() - margin - size.height() / 14,
                         size.width() - 2 * margin, size.height() / 14),
                   Qt::AlignLeft | Qt::AlignVCenter, subtitle);
  painter.end();
  return png(image);
}

QByteArray PosterRenderer::avatar(int index) {
  QImage image(kAvatarSize, kAvatarSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const quint32 seed = quint32(index * 97 + 13);
  QRadialGradient gradient(kAvatarSize * 0.35, kAvatarSize * 0.3, kAvatarSize * 0.8);
  gradient.setColorAt(0, hue(seed, 0, 90, 250));
  gradient.setColorAt(1, hue(seed, 60, 170, 150));
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawEllipse(image.rect());
  // A simple face: two eyes and a smile.
  painter.setBrush(QColor(40, 40, 50));
  painter.drawEllipse(QPointF(kAvatarSize * 0.36, kAvatarSize * 0.42), 14, 14);
  painter.drawEllipse(QPointF(kAvatarSize * 0.64, kAvatarSize * 0.42), 14, 14);
  painter.setPen(QPen(QColor(40, 40, 50), 9, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(
      QRectF(kAvatarSize * 0.32, kAvatarSize * 0.45, kAvatarSize * 0.36, kAvatarSize * 0.26),
      200 * 16, 140 * 16);
  painter.end();
  return png(image);
}

QByteArray PosterRenderer::channelLogo(const QString& name, quint32 seed) {
  QImage image(200, 200, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  paintBackground(painter, image.rect(), seed);
  QFont font;
  font.setBold(true);
  font.setPixelSize(34);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(image.rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                   name);
  painter.end();
  return png(image);
}

QMap<QString, QByteArray> PosterRenderer::renderAll(ServiceCatalogue& catalogue) {
  QMap<QString, QByteArray> images;
  const QMap<QString, Draw> all = drawings(catalogue);
  for (auto drawing = all.cbegin(); drawing != all.cend(); ++drawing) {
    images.insert(drawing.key(), drawing.value()());
  }
  return images;
}

QMap<QString, PosterRenderer::Draw> PosterRenderer::drawings(ServiceCatalogue& catalogue) {
  QMap<QString, Draw> images;
  ContentLibrary& content = catalogue.content();
  for (const ContentLibrary::Video* video : content.videos()) {
    const auto& record = video->record;
    const QString subtitle =
        QStringLiteral("%1 · %2 · %3")
            .arg(text(record, "type_name"), text(record, "vod_year"), text(record, "vod_area"));
    const QString title = text(record, "vod_name");
    const qint64 id = video->id;
    images.insert(QString::number(id),
                  [title, subtitle, id] { return poster(title, subtitle, quint32(id)); });
  }
  for (const auto& banner : content.homepage().value("banners", vorn::Json::array())) {
    const qint64 id = json_values::integerOr(banner, "vod_id", 0);
    const QString title = text(banner, "vod_name");
    const QString blurb = text(banner, "vod_blurb");
    images.insert(QStringLiteral("banner-%1").arg(id),
                  [title, blurb, id] { return poster(title, blurb, quint32(id), kBannerSize); });
  }
  for (int index = 1; index <= kAvatarCount; ++index) {
    images.insert(QStringLiteral("avatar-%1").arg(index), [index] { return avatar(index); });
  }
  for (const auto& group :
       content.liveCatalogue().value("groups", vorn::Json::array())) {
    for (const auto& channel : group.value("channels", vorn::Json::array())) {
      const QString id = text(channel, "id");
      const QString name = text(channel, "name");
      images.insert(QStringLiteral("channel-%1").arg(id),
                    [name, id] { return channelLogo(name, quint32(qHash(id))); });
    }
  }
  return images;
}

}  // namespace vorn::testing
