#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include "platform/core/json.h"
#include <optional>

namespace vorn::testing {

class ServiceClock;

// Rotate-image captchas: a round picture whose centre disc is turned away by
// a random angle, which the user turns back. A solved captcha can also buy a
// search token for searches that the service asks to verify.
class RotateCaptchaStore {
 public:
  using Json = vorn::Json;

  enum class Verdict { passed, unknown, wrongAngle, badTrack };

  // The knob travel of the client's slider, in logical pixels.
  static constexpr double kTrackLength = 242.0;
  static constexpr int kToleranceDegrees = 10;

  explicit RotateCaptchaStore(const ServiceClock& clock);

  // {"id", "master_image", "thumb_image"}, the images as PNG data URLs.
  Json issue();
  // Judges an answer once: the captcha is used up whatever the verdict.
  Verdict verify(const QString& id, qint64 angle, const Json& track);
  // The angle that solves a captcha still open (for tests and the demo).
  std::optional<int> answer(const QString& id) const;

  QString issueSearchToken();
  bool searchTokenValid(const QString& token) const;
  qint64 searchTokenLifetime() const { return searchTokenSeconds_; }

 private:
  struct Captcha {
    int angle = 0;
    QDateTime expiresAt;
  };

  static bool plausibleTrack(const Json& track, qint64 angle);

  const ServiceClock& clock_;
  QHash<QString, Captcha> captchas_;
  QHash<QString, QDateTime> searchTokens_;
  qint64 captchaSeconds_ = 300;
  qint64 searchTokenSeconds_ = 600;
};

}  // namespace vorn::testing
