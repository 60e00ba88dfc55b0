#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/models/rotate_captcha_model.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

class QLabel;
class QPushButton;

namespace vorn {

class ApiService;
class IconButton;
class ThemeController;

namespace captcha_detail {
class CaptchaImagePair;
class CaptchaSlider;
}  // namespace captcha_detail

// Judges an answer: completes when it is accepted (the caller closes the
// dialog), fails when it is not.
using CaptchaVerifyCallback =
    std::function<QCoro::Task<void>(QString captchaId, int angle, vorn::Json track)>;

struct RotateCaptchaDialogInputs {
  RotateCaptchaModel captcha;
  CaptchaVerifyCallback onVerify;
  std::function<void()> onClose;
  // "安全验证" when none.
  std::optional<QString> title;
};

// The rotate-image captcha: the user turns the inner picture with the slider
// until it sits right against the round background and lets go; the dialog
// hands the captcha id, the angle in whole degrees and the track of the drag
// to `onVerify`. A refused answer shows the reason and brings a new captcha.
// The knob's travel is 242 logical pixels; every drag update adds one track
// point {"x", "t"}.
class RotateCaptchaDialog : public QWidget {
  Q_OBJECT

 public:
  using EpochClock = std::function<std::int64_t()>;

  RotateCaptchaDialog(ApiService& api, const ThemeController& theme,
                      RotateCaptchaDialogInputs inputs, QWidget* parent = nullptr,
                      EpochClock epochMs = {});
  ~RotateCaptchaDialog() override;

  double angle() const { return angle_; }
  double sliderPosition() const { return sliderPosition_; }
  bool isVerifying() const { return verifying_; }
  const RotateCaptchaModel& currentCaptcha() const { return currentCaptcha_; }
  const vorn::Json& track() const;
  // Whether each image of the current captcha decoded.
  bool masterImageDecoded() const { return !masterImage_.isNull(); }
  bool thumbImageDecoded() const { return !thumbImage_.isNull(); }

  // The knob's travel in logical pixels.
  static constexpr double kTravel = 242.0;

  // The text after the last "," (the whole text without one), as standard Base64.
  static QByteArray decodeBase64Image(const QString& text);

 private:
  void onDragStart();
  void onDragUpdate(double dx);
  void onDragEnd();
  QCoro::Task<void> handleVerify();
  QCoro::Task<void> refreshCaptcha();
  void showCaptcha(RotateCaptchaModel captcha);
  void loadImages();
  void render();
  void addTrackPoint();

  ApiService& api_;
  const ThemeController& theme_;
  RotateCaptchaDialogInputs inputs_;
  EpochClock epochMs_;

  double angle_ = 0;
  double sliderPosition_ = 0;
  bool verifying_ = false;
  RotateCaptchaModel currentCaptcha_;
  QImage masterImage_;
  QImage thumbImage_;
  std::unique_ptr<vorn::Json> track_;

  IconButton* refreshButton_ = nullptr;
  captcha_detail::CaptchaImagePair* images_ = nullptr;
  captcha_detail::CaptchaSlider* slider_ = nullptr;
  QWidget* verifyingBar_ = nullptr;

  platform::LifetimeGuard lifetime_;
};

// Shows the dialog over `host` as an in-window modal dialog that a click
// beside it does not close. `verify` judges an answer and gives the value the
// dialog closes with; a failure keeps it open (the dialog shows it and fetches
// a new captcha). Gives that value, or nothing when the dialog was closed
// otherwise (its close button, the host going away).
using CaptchaVerifyAndClose =
    std::function<QCoro::Task<vorn::Json>(QString captchaId, int angle, vorn::Json track)>;
QCoro::Task<std::optional<vorn::Json>> showRotateCaptchaDialog(
    QWidget* host, const ThemeController& theme, ApiService& api, RotateCaptchaModel captcha,
    CaptchaVerifyAndClose verify, std::optional<QString> title = std::nullopt);

}  // namespace vorn
