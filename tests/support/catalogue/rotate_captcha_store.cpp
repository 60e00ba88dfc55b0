#include "support/catalogue/rotate_captcha_store.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>

#include "support/catalogue/json_values.h"
#include "support/catalogue/service_clock.h"
#include "support/service_crypto.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;

constexpr int kSize = 220;
constexpr int kThumbSize = 120;

// A picture with enough structure that its orientation is plain to see.
QImage scene(QRandomGenerator& random) {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor top = QColor::fromHsv(int(random.bounded(360u)), 120, 230);
  const QColor bottom = QColor::fromHsv(int(random.bounded(360u)), 200, 120);
  QLinearGradient sky(0, 0, 0, kSize);
  sky.setColorAt(0, top);
  sky.setColorAt(1, bottom);
  painter.fillRect(image.rect(), sky);
  // A sun above a range of hills: up and down are unmistakable.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 236, 150));
  painter.drawEllipse(QPointF(70 + random.bounded(80u), 60), 22, 22);
  QPainterPath hills;
  hills.moveTo(0, kSize);
  for (int x = 0; x <= kSize; x += 20)
    hills.lineTo(x, 130 + 25 * std::sin(x / 30.0 + random.bounded(3u)));
  hills.lineTo(kSize, kSize);
  hills.closeSubpath();
  painter.setBrush(QColor(40, 90, 60));
  painter.drawPath(hills);
  painter.setBrush(QColor(255, 255, 255, 160));
  painter.drawRect(QRectF(kSize / 2.0 - 6, 40, 12, 60));
  return image;
}

QImage roundCut(const QImage& source, const QRectF& circle) {
  QImage image(source.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addEllipse(circle);
  painter.setClipPath(clip);
  painter.drawImage(0, 0, source);
  return image;
}

QString dataUrl(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

}  // namespace

RotateCaptchaStore::RotateCaptchaStore(const ServiceClock& clock) : clock_(clock) {}

RotateCaptchaStore::Json RotateCaptchaStore::issue() {
  QRandomGenerator random(QRandomGenerator::global()->generate());
  const int angle = 30 + int(random.bounded(300u));
  const QImage picture = scene(random);

  // The master keeps the ring; its centre is dimmed where the thumb lies.
  QImage master = roundCut(picture, QRectF(0, 0, kSize, kSize));
  {
    QPainter painter(&master);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    const double inset = (kSize - kThumbSize) / 2.0;
    painter.drawEllipse(QRectF(inset, inset, kThumbSize, kThumbSize));
  }

  // The thumb is the centre disc, turned back by the angle the user must find.
  QImage thumb(kThumbSize, kThumbSize, QImage::Format_ARGB32_Premultiplied);
  thumb.fill(Qt::transparent);
  {
    QPainter painter(&thumb);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, kThumbSize, kThumbSize));
    painter.setClipPath(clip);
    painter.translate(kThumbSize / 2.0, kThumbSize / 2.0);
    painter.rotate(-angle);
    painter.drawImage(QPointF(-kSize / 2.0, -kSize / 2.0), picture);
  }

  const QString id = QString::fromLatin1(service_crypto::randomBytes(12).toHex());
  captchas_.insert(id, Captcha{angle, clock_.now().addSecs(captchaSeconds_)});
  Json data = Json::object();
  data["id"] = json_values::utf8(id);
  data["master_image"] = json_values::utf8(dataUrl(master));
  data["thumb_image"] = json_values::utf8(dataUrl(thumb));
  return data;
}

bool RotateCaptchaStore::plausibleTrack(const Json& track, qint64 angle) {
  if (!track.is_array() || track.size() < 2 || track.size() > 100) return false;
  qint64 lastTime = -1;
  double lastX = 0;
  for (const Json& point : track) {
    if (!point.is_object() || !point.value("x", Json()).is_number() ||
        !point.value("t", Json()).is_number_integer()) {
      return false;
    }
    const qint64 time = point["t"].get<qint64>();
    if (time < lastTime) return false;
    lastTime = time;
    lastX = point["x"].get<double>();
  }
  // Where the knob stopped must be where the angle says.
  return std::abs(lastX / kTrackLength * 360.0 - double(angle)) <= kToleranceDegrees;
}

RotateCaptchaStore::Verdict RotateCaptchaStore::verify(const QString& id, qint64 angle,
                                                       const Json& track) {
  const auto found = captchas_.constFind(id);
  if (found == captchas_.constEnd()) return Verdict::unknown;
  const Captcha captcha = *found;
  captchas_.erase(found);
  if (captcha.expiresAt <= clock_.now()) return Verdict::unknown;
  if (std::abs(angle - captcha.angle) > kToleranceDegrees) return Verdict::wrongAngle;
  if (!plausibleTrack(track, angle)) return Verdict::badTrack;
  return Verdict::passed;
}

std::optional<int> RotateCaptchaStore::answer(const QString& id) const {
  const auto found = captchas_.constFind(id);
  if (found == captchas_.constEnd()) return std::nullopt;
  return found->angle;
}

QString RotateCaptchaStore::issueSearchToken() {
  const QString token =
      QStringLiteral("st.") + QString::fromLatin1(service_crypto::randomBytes(16).toHex());
  searchTokens_.insert(token, clock_.now().addSecs(searchTokenSeconds_));
  return token;
}

bool RotateCaptchaStore::searchTokenValid(const QString& token) const {
  const auto found = searchTokens_.constFind(token);
  return found != searchTokens_.constEnd() && *found > clock_.now();
}

}  // namespace vorn::testing
