#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/theme/app_icons.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace vorn {

class ApiService;
class AppContext;
class AuthService;
class ProgressSpinner;
class ThemeController;

// The one-second ticker of a shown QR code. One per panel: start() replaces
// the ticking before it, so a tick of an abandoned code never runs.
class QrPollTicker {
 public:
  virtual ~QrPollTicker() = default;
  virtual void start(std::function<void()> onTick) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

// A QTimer of one second.
std::unique_ptr<QrPollTicker> makeTimerQrPollTicker();

// What the panel is given by whoever shows it.
struct LoginScreenInputs {
  // Shown in the registration subtitle and the QR prompt.
  QString appName;
  // Awaited after a password, QR or registration sign-in succeeded; may
  // close (destroy) the panel.
  std::function<QCoro::Task<void>()> onLoginSuccess;
  // The close button.
  std::function<void()> onClose;
};

// The window's services the panel works with; they outlive it.
struct LoginScreenServices {
  AuthService* auth = nullptr;
  ApiService* api = nullptr;
  const ThemeController* theme = nullptr;
  // The QR countdown's clock: a steady clock, so a change of the system time
  // neither extends nor cuts a code. steady_clock::now when empty.
  std::function<std::chrono::steady_clock::time_point()> clock;
  // makeTimerQrPollTicker() when empty.
  std::unique_ptr<QrPollTicker> ticker;
};

// The sign-in panel: password sign-in, QR-code sign-in and registration (with
// the rotate-image captcha when the service asks for it), on three tabs. It
// validates, calls the window's AuthService, reports every outcome as a
// snack-bar message and tells its caller of success; it never closes itself.
// Every step after a wait first checks that the panel still exists.
class LoginScreen : public QWidget {
  Q_OBJECT

 public:
  LoginScreen(LoginScreenServices services, LoginScreenInputs inputs, QWidget* parent = nullptr);
  ~LoginScreen() override;

  bool isBusy() const { return busy_; }
  int tabIndex() const { return tabIndex_; }
  int qrGeneration() const { return qrGeneration_; }
  int qrRemainingSeconds() const { return qrRemainingSeconds_; }
  bool isQrPollInFlight() const { return qrPollInFlight_; }
  const std::optional<QString>& qrToken() const { return qrToken_; }
  const std::optional<QString>& qrContent() const { return qrContent_; }
  // The painted code of the QR content (null while none is shown).
  const QImage& qrImage() const { return qrImage_; }

  // "有效期 " + m:ss.
  static QString qrCountdownText(int remainingSeconds);
  // "expires_in" as whole seconds: 180 when absent or null, a real truncated;
  // any other value fails with FormatError.
  static int qrLifetimeSeconds(const vorn::Json& data);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  using TimePoint = std::chrono::steady_clock::time_point;

  void buildLayout();
  QWidget* buildBrandPanel();
  QWidget* buildFormPanel();
  QWidget* newForm(const QString& objectName);
  void addTabLink(QWidget* form, const QString& prompt, const QString& linkText,
                  const QString& objectName, int tab);
  QWidget* buildPasswordForm();
  QWidget* buildRegistrationForm();
  QWidget* buildQrView();
  QWidget* noticeView(AppIcon icon, const QColor& colour, const QString& textName, QLabel** text,
                      const QString& buttonName, const QString& buttonText);
  QLineEdit* addField(QWidget* form, const QString& objectName, const QString& hint, AppIcon icon,
                      bool secret);
  QPushButton* addMainButton(QWidget* form, const QString& objectName, const QString& text,
                             ProgressSpinner** spinner);
  void addSecretToggle(QLineEdit* field, const QString& objectName, bool* shown);
  void onTabChanged(int index);
  void renderHeader();
  void setBusy(bool busy);
  void showSnackBar(const QString& text);

  // The greeting, then the caller's success callback; touches nothing of the
  // panel after the callback, which may destroy it.
  QCoro::Task<void> announceSignIn(QString greeting);
  QCoro::Task<void> handleLogin();
  QCoro::Task<void> handleRegister();
  QCoro::Task<std::optional<vorn::Json>> showRegisterCaptcha();

  // QR-code sign-in (login_screen_qr.cpp).
  void generateQrCode();
  QCoro::Task<void> generateQrCodeTask();
  void startQrPolling(int generation);
  void onQrTick(int generation, const QString& token);
  QCoro::Task<void> pollQrStatus(int generation, QString token);
  std::function<bool()> qrValidity(int generation, const QString& token);
  void endQrCode(const QString& message);
  void renderQr();
  void renderQrCountdown();
  TimePoint now() const;

  AuthService& auth_;
  ApiService& api_;
  const ThemeController& theme_;
  LoginScreenInputs inputs_;
  std::function<TimePoint()> clock_;
  std::unique_ptr<QrPollTicker> ticker_;

  // Password and registration.
  bool loginPasswordShown_ = false;
  bool registerPasswordShown_ = false;
  bool registerConfirmShown_ = false;
  bool busy_ = false;
  bool captchaShowing_ = false;
  int tabIndex_ = 0;

  // QR code.
  bool qrLoading_ = false;
  std::optional<QString> qrContent_;
  std::optional<QString> qrToken_;
  std::optional<QString> qrMessage_;
  std::optional<TimePoint> qrExpiry_;
  std::optional<TimePoint> qrLastPollStart_;
  int qrRemainingSeconds_ = 0;
  int qrGeneration_ = 0;
  bool qrPollInFlight_ = false;
  QImage qrImage_;

  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QLineEdit* loginName_ = nullptr;
  QLineEdit* loginPassword_ = nullptr;
  QLineEdit* registerName_ = nullptr;
  QLineEdit* registerNickname_ = nullptr;
  QLineEdit* registerPassword_ = nullptr;
  QLineEdit* registerConfirm_ = nullptr;
  QLineEdit* registerEmail_ = nullptr;
  QLineEdit* registerInvite_ = nullptr;
  QPushButton* loginButton_ = nullptr;
  QPushButton* registerButton_ = nullptr;
  ProgressSpinner* loginSpinner_ = nullptr;
  ProgressSpinner* registerSpinner_ = nullptr;
  QStackedWidget* qrViews_ = nullptr;
  QLabel* qrMessageText_ = nullptr;
  QLabel* qrPromptText_ = nullptr;
  QLabel* qrImageLabel_ = nullptr;
  QLabel* qrCountdown_ = nullptr;

  // Last member: its tokens end before anything else of the panel.
  platform::LifetimeGuard lifetime_;
};

// The panel over a window's services, as the main screen's sign-in dialog and
// the player window's sign-in page show it.
LoginScreen* createLoginScreen(AppContext& context, const ThemeController& theme,
                               LoginScreenInputs inputs, QWidget* parent = nullptr);

}  // namespace vorn
