#include "app/features/account/login_screen.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/models/captcha_track.h"
#include "app/services/api/api_service.h"
#include "app/services/session/auth_service.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"
#include "app/utils/safe_error.h"
#include "app/ui/icon_button.h"
#include "app/ui/progress_spinner.h"
#include "app/features/account/rotate_captcha_dialog.h"
#include "app/ui/window_message.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn {

namespace {

constexpr int kPasswordTab = 0;
constexpr int kRegisterTab = 2;
constexpr int kMinimumPasswordLength = 6;

// The brand half of the panel, on a diagonal gradient.
class BrandPanel : public QWidget {
 public:
  explicit BrandPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loginBrandPanel"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor::fromRgba(AppTheme::kAccent));
    gradient.setColorAt(1, QColor::fromRgba(AppTheme::kAccentViolet));
    painter.fillRect(rect(), gradient);
  }
};

QLabel* whiteLabel(const QString& text, const ThemeController& theme, double size, int weight,
                   QWidget* parent) {
  auto* label = new QLabel(text, parent);
  setThemedFont(label, theme, size, weight);
  label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  label->setWordWrap(true);
  return label;
}

QString jsonText(const Json& map, const char* key) {
  if (!map.is_object()) return {};
  const auto found = map.find(key);
  if (found == map.end() || found->is_null()) return {};
  if (found->is_string()) return QString::fromStdString(found->get<std::string>());
  return QString::fromStdString(found->dump());
}

// The name a greeting uses: the result's "nickname", else the typed name.
QString greetingName(const Json& user, const QString& typedName) {
  const QString nickname = jsonText(user, "nickname");
  return nickname.isEmpty() ? typedName : nickname;
}

// The registration captcha's answer, carried by the second registration request.
QCoro::Task<Json> registrationCaptchaAnswer(QString captchaId, int angle, Json track) {
  Json answer = Json::object();
  answer["captcha_id"] = captchaId.toStdString();
  answer["captcha_angle"] = angle;
  answer["captcha_track"] = std::move(track);
  co_return answer;
}

bool needsCaptcha(const Json& result) {
  if (!result.is_object()) return false;
  const auto found = result.find("_need_captcha");
  return found != result.end() && found->is_boolean() && found->get<bool>();
}

// The form half's look, from the theme's colours.
QString formPanelStyleSheet(const AppThemeData& theme) {
  const auto hex = [](const QColor& colour) { return colour.name(QColor::HexArgb); };
  return QStringLiteral(
             "#loginFormPanel { background: %1; }"
             "#loginFormPanel QLabel { color: %2; }"
             "#loginFormPanel QLabel[textRole=\"secondary\"] { color: %3; }"
             "#loginFormPanel QScrollArea, #passwordForm, #registrationForm, #qrViews,"
             " #qrViews > QWidget { background: transparent; }"
             "#loginTabs::tab { background: transparent; color: %3; border: none;"
             " border-bottom: 2px solid %4; padding: 10px 12px; }"
             "#loginTabs::tab:selected { color: %5; border-bottom: 2px solid %5; }"
             "#loginFormPanel QLineEdit { background: %6; color: %2; border: 1px solid %4;"
             " border-radius: 10px; padding: 0 8px; }"
             "#loginFormPanel QLineEdit:focus { border: 1px solid %5; }")
      .arg(hex(theme.scheme.surface), hex(theme.colors.textPrimary), hex(theme.colors.textSecondary),
           hex(theme.colors.borderColor), hex(QColor::fromRgba(AppTheme::kAccent)),
           hex(theme.colors.surfaceVariant));
}

}  // namespace

LoginScreen::LoginScreen(LoginScreenServices services, LoginScreenInputs inputs, QWidget* parent)
    : QWidget(parent),
      auth_(*services.auth),
      api_(*services.api),
      theme_(*services.theme),
      inputs_(std::move(inputs)),
      clock_(services.clock ? std::move(services.clock)
                            : std::function<TimePoint()>([] { return std::chrono::steady_clock::now(); })),
      ticker_(services.ticker ? std::move(services.ticker) : makeTimerQrPollTicker()) {
  setObjectName(QStringLiteral("loginScreen"));
  buildLayout();
  renderHeader();
  renderQr();
}

LoginScreen::~LoginScreen() {
  // Ends the QR work: a late reply finds the generation moved and the panel
  // gone, and the service's validity check fails for it.
  lifetime_.end();
  ++qrGeneration_;
  ticker_->stop();
}

// ---- Layout -----------------------------------------------------------------

void LoginScreen::buildLayout() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  const int brandStretch = static_cast<int>(metrics::kLoginBrandShare * 10);
  row->addWidget(buildBrandPanel(), brandStretch);
  row->addWidget(buildFormPanel(), 10 - brandStretch);
}

QWidget* LoginScreen::buildBrandPanel() {
  auto* panel = new BrandPanel(this);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(metrics::kLoginFormPadding, metrics::kLoginFormPadding,
                             metrics::kLoginFormPadding, metrics::kLoginFormPadding);
  auto* brandRow = new QHBoxLayout;
  auto* tile = new QLabel(panel);
  tile->setFixedSize(metrics::kLoginBrandTile, metrics::kLoginBrandTile);
  tile->setAlignment(Qt::AlignCenter);
  tile->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.2); border-radius: 12px;"));
  tile->setPixmap(AppIcons::icon(AppIcon::film, Qt::white, 24).pixmap(24, 24));
  brandRow->addWidget(tile);
  brandRow->addWidget(whiteLabel(QStringLiteral("澜屿视频"),
                                 theme_, metrics::kLoginBrandTextSize, 700, panel),
                      1);
  column->addLayout(brandRow);
  column->addStretch(1);
  column->addWidget(
      whiteLabel(QStringLiteral("好故事，"), theme_, metrics::kLoginSloganSize, 700, panel));
  column->addWidget(whiteLabel(QStringLiteral("值得被看见。"),
                               theme_, metrics::kLoginSloganSize, 700, panel));
  // Broken after the enumeration comma: wrapped at the panel's width it left
  // its last character alone on a line.
  QLabel* body = whiteLabel(QStringLiteral("登录后同步你的收藏、\n历史记录与会员权益"), theme_,
                            metrics::kLoginBodySize, 400, panel);
  body->setObjectName(QStringLiteral("loginBrandBody"));
  column->addWidget(body);
  auto* features = new QHBoxLayout;
  for (const auto& [icon, text] : {std::pair{AppIcon::bookmark, QStringLiteral("跨端同步")},
                                   std::pair{AppIcon::highDefinition, QStringLiteral("高清观影")}}) {
    auto* iconLabel = new QLabel(panel);
    iconLabel->setPixmap(AppIcons::icon(icon, Qt::white, 18).pixmap(18, 18));
    features->addWidget(iconLabel);
    features->addWidget(whiteLabel(text, theme_, metrics::kLoginBodySize, 400, panel));
  }
  features->addStretch(1);
  column->addLayout(features);
  return panel;
}

QWidget* LoginScreen::buildFormPanel() {
  const AppThemeData& look = theme_.theme();
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("loginFormPanel"));
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(formPanelStyleSheet(look));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(metrics::kLoginFormPadding, 12, 12, metrics::kLoginFormPadding);

  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  auto* close = new IconButton(AppIcon::close, QStringLiteral("关闭"), theme_,
                               metrics::kCaptchaIconButton, metrics::kCaptchaIcon, panel);
  close->setObjectName(QStringLiteral("loginCloseButton"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (inputs_.onClose) inputs_.onClose();
  });
  closeRow->addWidget(close);
  column->addLayout(closeRow);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(0, 0, metrics::kLoginFormPadding - 12, 0);
  title_ = new QLabel(panel);
  title_->setObjectName(QStringLiteral("loginTitle"));
  setThemedFont(title_, theme_, metrics::kLoginTitleSize, 700);
  body->addWidget(title_);
  subtitle_ = new QLabel(panel);
  subtitle_->setObjectName(QStringLiteral("loginSubtitle"));
  subtitle_->setProperty("textRole", QStringLiteral("secondary"));
  setThemedFont(subtitle_, theme_, metrics::kLoginSubtitleSize);
  body->addWidget(subtitle_);

  tabs_ = new QTabBar(panel);
  tabs_->setObjectName(QStringLiteral("loginTabs"));
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->addTab(QStringLiteral("账号登录"));
  tabs_->addTab(QStringLiteral("扫码登录"));
  tabs_->addTab(QStringLiteral("注册账号"));
  body->addWidget(tabs_);

  pages_ = new QStackedWidget(panel);
  pages_->setObjectName(QStringLiteral("loginPages"));
  for (QWidget* form : {buildPasswordForm(), buildQrView(), buildRegistrationForm()}) {
    if (form == qrViews_) {
      pages_->addWidget(form);
      continue;
    }
    // The forms scroll when the height is short.
    auto* scroll = new QScrollArea(pages_);
    scroll->setObjectName(form->objectName() + QStringLiteral("Scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(form);
    pages_->addWidget(scroll);
  }
  body->addWidget(pages_, 1);
  column->addLayout(body, 1);
  connect(tabs_, &QTabBar::currentChanged, this, &LoginScreen::onTabChanged);
  return panel;
}

QLineEdit* LoginScreen::addField(QWidget* form, const QString& objectName, const QString& hint,
                                 AppIcon icon, bool secret) {
  auto* field = new QLineEdit(form);
  field->setObjectName(objectName);
  field->setPlaceholderText(hint);
  field->setMinimumHeight(metrics::kLoginFieldHeight);
  field->addAction(AppIcons::icon(icon, theme_.theme().colors.textSecondary, 18),
                   QLineEdit::LeadingPosition);
  if (secret) {
    field->setEchoMode(QLineEdit::Password);
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
  }
  form->layout()->addWidget(field);
  return field;
}

void LoginScreen::addSecretToggle(QLineEdit* field, const QString& objectName, bool* shown) {
  const QColor colour = theme_.theme().colors.textSecondary;
  QAction* toggle = field->addAction(AppIcons::icon(AppIcon::eyeOff, colour, 18),
                                     QLineEdit::TrailingPosition);
  toggle->setObjectName(objectName);
  connect(toggle, &QAction::triggered, this, [field, toggle, shown, colour] {
    *shown = !*shown;
    field->setEchoMode(*shown ? QLineEdit::Normal : QLineEdit::Password);
    toggle->setIcon(AppIcons::icon(*shown ? AppIcon::eye : AppIcon::eyeOff, colour, 18));
  });
}

QPushButton* LoginScreen::addMainButton(QWidget* form, const QString& objectName,
                                        const QString& text, ProgressSpinner** spinner) {
  auto* button = new QPushButton(text, form);
  button->setObjectName(objectName);
  button->setFixedHeight(metrics::kLoginMainButtonHeight);
  // Enter in a field must start nothing, also inside a QDialog.
  button->setAutoDefault(false);
  button->setDefault(false);
  auto* overlay = new QHBoxLayout(button);
  overlay->setContentsMargins(0, 0, 0, 0);
  *spinner = new ProgressSpinner(theme_, 20, button);
  (*spinner)->setObjectName(objectName + QStringLiteral("Spinner"));
  (*spinner)->hide();
  overlay->addWidget(*spinner, 0, Qt::AlignCenter);
  button->setProperty("label", text);
  form->layout()->addWidget(button);
  return button;
}

QWidget* LoginScreen::newForm(const QString& objectName) {
  auto* form = new QWidget;
  form->setObjectName(objectName);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 16, 0, 0);
  column->setSpacing(metrics::kLoginFieldGap);
  return form;
}

void LoginScreen::addTabLink(QWidget* form, const QString& prompt, const QString& linkText,
                             const QString& objectName, int tab) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* label = new QLabel(prompt, form);
  label->setProperty("textRole", QStringLiteral("secondary"));
  row->addWidget(label);
  auto* link = new QPushButton(linkText, form);
  link->setObjectName(objectName);
  link->setProperty("buttonRole", QStringLiteral("text"));
  link->setAutoDefault(false);
  connect(link, &QAbstractButton::clicked, this, [this, tab] { tabs_->setCurrentIndex(tab); });
  row->addWidget(link);
  row->addStretch(1);
  auto* column = static_cast<QVBoxLayout*>(form->layout());
  column->addLayout(row);
  column->addStretch(1);
}

QWidget* LoginScreen::buildPasswordForm() {
  QWidget* form = newForm(QStringLiteral("passwordForm"));
  loginName_ = addField(form, QStringLiteral("loginUsernameField"), QStringLiteral("用户名"),
                        AppIcon::person, false);
  loginPassword_ = addField(form, QStringLiteral("loginPasswordField"), QStringLiteral("密码"),
                            AppIcon::lock, true);
  addSecretToggle(loginPassword_, QStringLiteral("loginPasswordToggle"), &loginPasswordShown_);
  loginButton_ = addMainButton(form, QStringLiteral("loginButton"), QStringLiteral("登录"),
                               &loginSpinner_);
  connect(loginButton_, &QAbstractButton::clicked, this, [this] { (void)handleLogin(); });
  addTabLink(form, QStringLiteral("还没有账号？"), QStringLiteral("立即注册"),
             QStringLiteral("goRegisterLink"), kRegisterTab);
  return form;
}

QWidget* LoginScreen::buildRegistrationForm() {
  QWidget* form = newForm(QStringLiteral("registrationForm"));
  registerName_ = addField(form, QStringLiteral("registerUsernameField"), QStringLiteral("用户名"),
                           AppIcon::person, false);
  registerNickname_ = addField(form, QStringLiteral("registerNicknameField"),
                               QStringLiteral("昵称（选填）"), AppIcon::badge, false);
  registerPassword_ = addField(form, QStringLiteral("registerPasswordField"),
                               QStringLiteral("密码（至少6位）"), AppIcon::lock, true);
  addSecretToggle(registerPassword_, QStringLiteral("registerPasswordToggle"),
                  &registerPasswordShown_);
  registerConfirm_ = addField(form, QStringLiteral("registerConfirmField"),
                              QStringLiteral("确认密码"), AppIcon::lock, true);
  addSecretToggle(registerConfirm_, QStringLiteral("registerConfirmToggle"), &registerConfirmShown_);
  registerEmail_ = addField(form, QStringLiteral("registerEmailField"), QStringLiteral("邮箱（选填）"),
                            AppIcon::mail, false);
  registerEmail_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  registerInvite_ = addField(form, QStringLiteral("registerInviteField"),
                             QStringLiteral("邀请码（选填）"), AppIcon::giftCard, false);
  registerButton_ = addMainButton(form, QStringLiteral("registerButton"), QStringLiteral("注册"),
                                  &registerSpinner_);
  connect(registerButton_, &QAbstractButton::clicked, this, [this] { (void)handleRegister(); });
  addTabLink(form, QStringLiteral("已有账号？"), QStringLiteral("前往登录"),
             QStringLiteral("goLoginLink"), kPasswordTab);
  return form;
}

void LoginScreen::onTabChanged(int index) {
  if (index == tabIndex_) return;
  tabIndex_ = index;
  pages_->setCurrentIndex(index);
  renderHeader();
  if (index == 1 && !qrToken_) generateQrCode();
}

void LoginScreen::renderHeader() {
  const bool registering = tabIndex_ == kRegisterTab;
  title_->setText(registering ? QStringLiteral("创建账号") : QStringLiteral("欢迎回来"));
  subtitle_->setText(registering
                         ? QStringLiteral("加入 ") + inputs_.appName + QStringLiteral("，开启你的观影记录")
                         : QStringLiteral("登录以继续探索精彩内容"));
}

void LoginScreen::setBusy(bool busy) {
  busy_ = busy;
  for (auto [button, spinner] : {std::pair{loginButton_, loginSpinner_},
                                 std::pair{registerButton_, registerSpinner_}}) {
    button->setEnabled(!busy);
    button->setText(busy ? QString() : button->property("label").toString());
    spinner->setVisible(busy);
  }
}

void LoginScreen::showSnackBar(const QString& text) { vorn::showWindowMessage(this, theme_, text); }

void LoginScreen::keyPressEvent(QKeyEvent* event) {
  // The fields have no submit action; the key must not reach a dialog's
  // default button either.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---- Password sign-in ---------------------------------------------------------

QCoro::Task<void> LoginScreen::announceSignIn(QString greeting) {
  showSnackBar(greeting);
  // A copy: the callback may destroy the panel while it runs.
  const auto success = inputs_.onLoginSuccess;
  if (!success) co_return;
  QCoro::Task<void> done = success();
  co_await std::move(done);
}

QCoro::Task<void> LoginScreen::handleLogin() {
  const QString name = loginName_->text().trimmed();
  const QString password = loginPassword_->text().trimmed();
  if (name.isEmpty() || password.isEmpty()) {
    showSnackBar(QStringLiteral("请输入用户名和密码"));
    co_return;
  }
  setBusy(true);
  const platform::AliveToken alive = lifetime_.token();
  std::exception_ptr failure;
  try {
    QCoro::Task<Json> request = auth_.login(name, password);
    const Json user = co_await std::move(request);
    if (alive) {
      QCoro::Task<void> announce =
          announceSignIn(QStringLiteral("登录成功，欢迎回来 ") + greetingName(user, name));
      co_await std::move(announce);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) showSnackBar(safeErrorMessage(failure, SafeErrorKind::authentication));
  setBusy(false);
}

// ---- Registration -------------------------------------------------------------

QCoro::Task<void> LoginScreen::handleRegister() {
  RegistrationForm form;
  form.name = registerName_->text().trimmed();
  form.password = registerPassword_->text().trimmed();
  form.passwordConfirmation = registerConfirm_->text().trimmed();
  form.nickname = registerNickname_->text().trimmed();
  form.email = registerEmail_->text().trimmed();
  form.inviteCode = registerInvite_->text().trimmed();
  if (form.name.isEmpty() || form.password.isEmpty() || form.passwordConfirmation.isEmpty()) {
    showSnackBar(QStringLiteral("请填写完整的注册信息"));
    co_return;
  }
  if (form.password.size() < kMinimumPasswordLength) {
    showSnackBar(QStringLiteral("密码长度不能少于6位"));
    co_return;
  }
  if (form.password != form.passwordConfirmation) {
    showSnackBar(QStringLiteral("两次输入的密码不一致"));
    co_return;
  }
  setBusy(true);
  const platform::AliveToken alive = lifetime_.token();
  std::exception_ptr failure;
  try {
    QCoro::Task<Json> first = auth_.registerAccount(form);
    Json user = co_await std::move(first);
    if (needsCaptcha(user)) {
      if (alive) setBusy(false);
      if (!alive) co_return;
      QCoro::Task<std::optional<Json>> captcha = showRegisterCaptcha();
      const std::optional<Json> answer = co_await std::move(captcha);
      if (!alive) co_return;
      if (!answer) {
        setBusy(false);
        co_return;
      }
      setBusy(true);
      form.captchaId = jsonText(*answer, "captcha_id");
      form.captchaAngle = answer->value("captcha_angle", 0);
      form.captchaTrack = answer->value("captcha_track", Json::array());
      QCoro::Task<Json> second = auth_.registerAccount(form);
      user = co_await std::move(second);
      if (needsCaptcha(user)) throw platform::Error("验证码已失效，请重新注册");
    }
    if (alive) {
      QCoro::Task<void> announce =
          announceSignIn(QStringLiteral("注册成功，欢迎 ") + greetingName(user, form.name));
      co_await std::move(announce);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) {
    showSnackBar(platform::errorText(failure).remove(QStringLiteral("Exception: ")));
  }
  setBusy(false);
}

QCoro::Task<std::optional<Json>> LoginScreen::showRegisterCaptcha() {
  if (captchaShowing_) co_return std::nullopt;
  captchaShowing_ = true;
  const platform::AliveToken alive = lifetime_.token();
  std::optional<Json> answer;
  std::exception_ptr failure;
  try {
    QCoro::Task<Json> fetch = api_.getRotateCaptcha();
    const Json reply = co_await std::move(fetch);
    if (!alive) co_return std::nullopt;
    RotateCaptchaModel captcha = RotateCaptchaModel::fromJson(reply);
    QCoro::Task<std::optional<Json>> dialog =
        showRotateCaptchaDialog(window(), theme_, api_, std::move(captcha),
                                registrationCaptchaAnswer, QStringLiteral("注册安全验证"));
    answer = co_await std::move(dialog);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return std::nullopt;
  captchaShowing_ = false;
  if (failure) {
    showSnackBar(safeErrorMessage(failure, SafeErrorKind::validation));
    co_return std::nullopt;
  }
  co_return answer;
}

LoginScreen* createLoginScreen(AppContext& context, const ThemeController& theme,
                               LoginScreenInputs inputs, QWidget* parent) {
  LoginScreenServices services;
  services.auth = &context.auth();
  services.api = &context.api();
  services.theme = &theme;
  return new LoginScreen(std::move(services), std::move(inputs), parent);
}

}  // namespace vorn
