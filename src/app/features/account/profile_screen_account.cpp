// The account dialogs of the profile page: the account dialog and the
// nickname, avatar, password and security-question dialogs it opens, and the
// VIP dialog.
#include <QAbstractButton>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

#include "app/features/account/profile_dialog_frame.h"
#include "app/features/account/profile_rules.h"
#include "app/features/account/profile_screen.h"
#include "app/services/cache/network_image_cache.h"
#include "app/services/session/auth_service.h"
#include "app/theme/profile_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/utils/image_url.h"
#include "app/utils/json_text.h"
#include "app/utils/safe_error.h"
#include "app/ui/dialog_parts.h"
#include "app/ui/flow_layout.h"
#include "app/ui/message_dialog.h"
#include "app/ui/modal_overlay.h"
#include "app/ui/network_image_loader.h"
#include "app/theme/themed_widget.h"
#include "app/ui/themed_combo_box.h"
#include "app/ui/plain_text_label.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/http/http_client.h"

namespace vorn {

namespace pm = metrics::profile;
using platform::AliveToken;

namespace {

// One avatar to choose: a round image in a ring, accent and 3 wide for the
// current avatar.
class ProfileAvatarChoice : public QAbstractButton {
 public:
  ProfileAvatarChoice(const ThemeController& theme, NetworkImageCache& images, const QString& url,
                      bool current, QWidget* parent)
      : QAbstractButton(parent), theme_(theme), current_(current) {
    setObjectName(QStringLiteral("avatarChoice"));
    setProperty("avatarUrl", url);
    setProperty("current", current);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(pm::kAvatarChoiceSize, pm::kAvatarChoiceSize);
    loadNetworkImage(
        images, normalizeImageUrl(url),
        imagePixelsFor(*this, QSizeF(pm::kAvatarChoiceSize, pm::kAvatarChoiceSize)),
        lifetime_.token(),
        [this](QImage image) {
          image_ = std::move(image);
          update();
        },
        [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF outer = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QRectF inner = QRectF(rect()).adjusted(pm::kAvatarChoiceInset, pm::kAvatarChoiceInset,
                                                 -pm::kAvatarChoiceInset, -pm::kAvatarChoiceInset);
    QPainterPath clip;
    clip.addEllipse(inner);
    painter.save();
    painter.setClipPath(clip);
    if (image_.isNull()) {
      painter.fillRect(inner, theme.colors.surfaceVariant);
      const double icon = inner.width() / 2;
      AppIcons::paint(painter, AppIcon::person,
                      QRectF(inner.center().x() - icon / 2, inner.center().y() - icon / 2, icon,
                             icon),
                      theme.colors.textSecondary);
    } else {
      const QImage scaled = image_.scaled(inner.size().toSize(), Qt::KeepAspectRatioByExpanding,
                                          Qt::SmoothTransformation);
      painter.drawImage(inner.topLeft(), scaled);
    }
    painter.restore();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(current_ ? QPen(QColor::fromRgba(AppTheme::kAccent), 3)
                            : QPen(theme.colors.borderColor, 1));
    painter.drawEllipse(current_ ? outer : QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }

 private:
  const ThemeController& theme_;
  bool current_;
  QImage image_;
  platform::LifetimeGuard lifetime_;
};

// The nickname's length rule: an edit made while the input method composes
// passes; any other edit keeps the first code points only.
class NicknameLengthRule : public QObject {
 public:
  NicknameLengthRule(QLineEdit* field, int limit) : QObject(field), field_(field), limit_(limit) {
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { apply(text); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == field_ && event->type() == QEvent::InputMethod) {
      const auto* input = static_cast<QInputMethodEvent*>(event);
      composing_ = !input->preeditString().isEmpty();
      if (!composing_) {
        // The composition ends: the rule applies to the committed text.
        QMetaObject::invokeMethod(
            this, [this] { apply(field_->text()); }, Qt::QueuedConnection);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void apply(const QString& text) {
    if (composing_ || profile_rules::codePointCount(text) <= limit_) return;
    field_->setText(profile_rules::firstCodePoints(text, limit_));
    field_->setCursorPosition(static_cast<int>(field_->text().size()));
  }

  QLineEdit* field_;
  int limit_;
  bool composing_ = false;
};

QCoro::Task<platform::HttpResponse> postSecurityQuestions(platform::HttpClient& client,
                                                         QString password, QString question,
                                                         QString answer) {
  Json entry = Json::object();
  entry["question"] = question.toStdString();
  entry["answer"] = answer.toStdString();
  Json body = Json::object();
  body["currentPassword"] = password.toStdString();
  body["questions"] = Json::array({std::move(entry)});
  platform::RequestOptions options;
  options.method = QStringLiteral("POST");
  options.path = QString::fromLatin1(ProfileScreen::kSecurityQuestionsPath);
  options.body = std::move(body);
  options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  co_return co_await client.request(std::move(options));
}

struct PasswordEntries {
  QString current;
  QString next;
  QString confirmation;
};

struct SecurityEntries {
  QString password;
  QString question;
  QString answer;
};

}  // namespace

const QStringList& ProfileScreen::securityQuestions() {
  static const QStringList questions = {
      QStringLiteral("您的出生年份是？（如：1990）"), QStringLiteral("您最喜欢的一部电影名称是？"),
      QStringLiteral("您最喜欢的一本书名称是？"),     QStringLiteral("您最喜欢的一种水果是？"),
      QStringLiteral("您最喜欢的一个城市是？"),       QStringLiteral("您最喜欢的一种颜色是？")};
  return questions;
}

QWidget* ProfileScreen::buildDetailRow(const QString& label, const QString& value,
                                       const QString& name, QWidget* parent) {
  const AppThemeData& theme = theme_.theme();
  auto* row = new QWidget(parent);
  row->setObjectName(name);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 4, 0, 4);
  auto* caption = new QLabel(label, row);
  setThemedFont(caption, theme_, 14, 500);
  setProfileLabelColour(caption, theme_, [](const AppThemeData& now) { return now.colors.textSecondary; });
  auto* shown = new ElidedLabel(value.isEmpty() ? QStringLiteral("未设置") : value,
                                theme.font(14, 600), theme.colors.textPrimary, row);
  shown->setObjectName(name + QStringLiteral("Value"));
  setThemedFont(shown, theme_, 14, 600);
  bindToTheme(shown, theme_, QStringLiteral("colour"),
              [shown](const AppThemeData& now) { shown->setColour(now.colors.textPrimary); });
  layout->addWidget(caption);
  layout->addSpacing(16);
  layout->addWidget(shown, 1);
  return row;
}

QCoro::Task<void> ProfileScreen::showAccountDialog() {
  if (!signedIn_) {
    co_await showLoginDialog();
    co_return;
  }
  const AliveToken alive = lifetime_.token();
  const ProfileDialogFrame frame =
      makeProfileDialog(dialogHost(), theme_, QStringLiteral("accountDialog"), QStringLiteral("账号设置"),
                        true, pm::kAccountDialogWidth);
  auto* scroll = new QScrollArea(frame.card);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMaximumHeight(pm::kAccountDialogMaxHeight);
  auto* content = new QWidget;
  seeThrough(scroll, content);
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  auto* avatar = new ProfileAvatar(
      theme_, {pm::kDialogAvatarSize, pm::kDialogAvatarIcon, pm::kDialogAvatarLetter}, content);
  avatar->setObjectName(QStringLiteral("accountDialogAvatar"));
  avatar->setAvatar(*services_.images,
                    normalizeImageUrl(QString::fromStdString(user_->value("avatar", std::string()))),
                    avatarText());
  rows->addWidget(avatar, 0, Qt::AlignHCenter);
  rows->addWidget(buildDetailRow(QStringLiteral("昵称"), displayName(),
                                 QStringLiteral("accountDetailNickname"), content));
  rows->addWidget(buildDetailRow(QStringLiteral("账号 ID"),
                                 QString::fromStdString(user_->value("user_id", std::string())),
                                 QStringLiteral("accountDetailUserId"), content));
  const bool vip = isVip();
  rows->addWidget(buildDetailRow(QStringLiteral("会员状态"),
                                 vip ? QStringLiteral("VIP 会员") : QStringLiteral("普通会员"),
                                 QStringLiteral("accountDetailVip"), content));
  const QString storedExpiry = QString::fromStdString(user_->value("vip_expire", std::string()));
  if (vip && !storedExpiry.isEmpty()) {
    rows->addWidget(buildDetailRow(QStringLiteral("到期时间"), storedExpiry,
                                   QStringLiteral("accountDetailExpire"), content));
  }

  auto chosen = std::make_shared<int>(-1);
  const struct {
    AppIcon icon;
    const char* title;
    const char* subtitle;
    const char* name;
  } actions[] = {
      {AppIcon::person, "修改昵称", "修改个人中心显示名称", "accountActionNickname"},
      {AppIcon::film, "选择头像", "从服务器预设头像中选择", "accountActionAvatar"},
      {AppIcon::lock, "修改密码", "使用当前密码设置新密码", "accountActionPassword"},
      {AppIcon::shield, "密保设置", "设置密保问题用于找回密码", "accountActionSecurity"},
  };
  for (int index = 0; index < 4; ++index) {
    auto* tile = new ProfileTile(theme_, actions[index].icon,
                                 QString::fromUtf8(actions[index].title),
                                 QString::fromUtf8(actions[index].subtitle), {}, content);
    tile->setNames(QString::fromLatin1(actions[index].name));
    connect(tile, &QAbstractButton::clicked, frame.overlay,
            [chosen, index, overlay = frame.overlay] {
              *chosen = index;
              overlay->dismiss();
            });
    rows->addWidget(tile);
  }
  scroll->setWidget(content);
  frame.body->addWidget(scroll);
  QPushButton* close = addProfileDialogButton(frame, QStringLiteral("关闭"),
                                              QStringLiteral("accountDialogClose"),
                                              DialogButtonRole::text);
  connect(close, &QPushButton::clicked, frame.overlay, &ModalOverlay::dismiss);
  frame.overlay->open();
  co_await frame.overlay->closed();
  if (!alive.alive()) co_return;
  switch (*chosen) {
    case 0: co_await showNicknameDialog(); break;
    case 1: co_await showAvatarDialog(); break;
    case 2: co_await showChangePasswordDialog(); break;
    case 3: co_await showSecurityQuestionsDialog(); break;
    default: break;
  }
}

// ---- nickname ----

QCoro::Task<std::optional<QString>> ProfileScreen::showTextInputDialog(QString initial) {
  const ProfileDialogFrame frame =
      makeProfileDialog(dialogHost(), theme_, QStringLiteral("nicknameDialog"), QStringLiteral("修改昵称"),
                        true, pm::kTextInputDialogWidth);
  QLineEdit* field = newProfileDialogField(frame.card, QStringLiteral("nicknameField"),
                                           QStringLiteral("请输入新的昵称（最多6个字符）"), false);
  new NicknameLengthRule(field, profile_rules::kNicknameMaxCodePoints);
  field->setText(initial);
  auto* counter = new QLabel(frame.card);
  counter->setObjectName(QStringLiteral("nicknameCounter"));
  setThemedFont(counter, theme_, 12, 400);
  counter->setProperty("textRole", QStringLiteral("secondary"));
  counter->setAlignment(Qt::AlignRight);
  // Counts the field's text as it stands: a cut happens inside the change signal.
  const auto count = [counter, field] {
    counter->setText(QStringLiteral("%1/%2")
                         .arg(profile_rules::codePointCount(field->text()))
                         .arg(profile_rules::kNicknameMaxCodePoints));
  };
  count();
  connect(field, &QLineEdit::textChanged, counter, count);
  frame.body->addWidget(field);
  frame.body->addWidget(counter);
  auto result = std::make_shared<std::optional<QString>>();
  QPushButton* cancel = addProfileDialogButton(frame, QStringLiteral("取消"),
                                               QStringLiteral("nicknameCancel"),
                                               DialogButtonRole::text);
  QPushButton* save = addProfileDialogButton(frame, QStringLiteral("保存"),
                                             QStringLiteral("nicknameSave"),
                                             DialogButtonRole::primary);
  connect(cancel, &QPushButton::clicked, frame.overlay, &ModalOverlay::dismiss);
  connect(save, &QPushButton::clicked, frame.overlay, [field, result, overlay = frame.overlay] {
    const QString text = field->text().trimmed();
    if (text.isEmpty()) return;
    *result = text;
    overlay->dismiss();
  });
  frame.overlay->open();
  field->setFocus();
  co_await frame.overlay->closed();
  co_return std::optional<QString>(*result);
}

QCoro::Task<void> ProfileScreen::showNicknameDialog() {
  const AliveToken alive = lifetime_.token();
  AuthService& auth = *services_.auth;
  const QString shown = displayName();
  const QString initial = shown == defaultUserName() ? QString() : shown;
  auto asking = showTextInputDialog(initial);
  const std::optional<QString> typed = co_await std::move(asking);
  if (!alive.alive() || !typed || typed->isEmpty()) co_return;
  const QString nickname =
      profile_rules::firstCodePoints(*typed, profile_rules::kNicknameMaxCodePoints);
  if (nickname.isEmpty() || nickname == displayName()) co_return;
  try {
    co_await auth.updateNickname(nickname);
    if (!alive.alive()) co_return;
    co_await loadUserInfo();
    if (!alive.alive()) co_return;
    showSnackBar(QStringLiteral("昵称已更新"));
  } catch (...) {
    if (!alive.alive()) co_return;
    showSnackBar(safeErrorMessage(std::current_exception(), SafeErrorKind::validation,
                                  QStringLiteral("昵称修改失败，请稍后重试")));
  }
}

// ---- avatar ----

QCoro::Task<void> ProfileScreen::showAvatarDialog() {
  const AliveToken alive = lifetime_.token();
  AuthService& auth = *services_.auth;
  Json categories;
  try {
    categories = co_await auth.getDefaultAvatars();
  } catch (...) {
    if (!alive.alive()) co_return;
    showSnackBar(safeErrorMessage(std::current_exception(), SafeErrorKind::network,
                                  QStringLiteral("获取头像失败，请稍后重试")));
    co_return;
  }
  if (!alive.alive()) co_return;
  const ProfileDialogFrame frame =
      makeProfileDialog(dialogHost(), theme_, QStringLiteral("avatarDialog"), QStringLiteral("选择头像"),
                        true, pm::kAvatarDialogWidth);
  const QPointer<ModalOverlay> dialog(frame.overlay);
  const QString current = QString::fromStdString(user_->value("avatar", std::string()));
  if (!categories.is_array() || categories.empty()) {
    auto* empty = new QLabel(QStringLiteral("暂无可选头像"), frame.card);
    empty->setObjectName(QStringLiteral("avatarEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setFixedHeight(pm::kAvatarDialogHeight);
    frame.body->addWidget(empty);
  } else {
    auto* scroll = new QScrollArea(frame.card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(pm::kAvatarDialogHeight);
    auto* content = new QWidget;
    seeThrough(scroll, content);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    for (const Json& category : categories) {
      if (!category.is_object()) continue;
      const QString name = jsonTextForm(category.value("name", Json())).value_or(QString());
      if (!name.isEmpty()) {
        auto* heading = plainTextLabel(name, content);
        heading->setObjectName(QStringLiteral("avatarCategoryHeading"));
        setThemedFont(heading, theme_, 15, 700);
        rows->addWidget(heading);
      }
      auto* choices = new QWidget(content);
      auto* flow = new FlowLayout(choices, pm::kAvatarChoiceGap);
      const Json avatars = category.value("avatars", Json::array());
      if (avatars.is_array()) {
        for (const Json& entry : avatars) {
          const QString url = jsonTextForm(entry).value_or(QString());
          if (url.isEmpty()) continue;
          auto* choice =
              new ProfileAvatarChoice(theme_, *services_.images, url, url == current, choices);
          connect(choice, &QAbstractButton::clicked, this,
                  [this, url, dialog] { start(changeAvatar(url, dialog), "avatar change"); });
          flow->addWidget(choice);
        }
      }
      rows->addWidget(choices);
      rows->addSpacing(8);
    }
    rows->addStretch(1);
    scroll->setWidget(content);
    frame.body->addWidget(scroll);
  }
  QPushButton* close = addProfileDialogButton(frame, QStringLiteral("关闭"),
                                              QStringLiteral("avatarDialogClose"),
                                              DialogButtonRole::text);
  connect(close, &QPushButton::clicked, frame.overlay, &ModalOverlay::dismiss);
  frame.overlay->open();
  co_await frame.overlay->closed();
}

QCoro::Task<void> ProfileScreen::changeAvatar(QString url, QPointer<ModalOverlay> dialog) {
  const AliveToken alive = lifetime_.token();
  AuthService& auth = *services_.auth;
  try {
    co_await auth.updateAvatar(url);
    if (!alive.alive()) co_return;
    co_await loadUserInfo();
    if (!alive.alive()) co_return;
  } catch (...) {
    if (!alive.alive()) co_return;
    showSnackBar(safeErrorMessage(std::current_exception(), SafeErrorKind::validation,
                                  QStringLiteral("头像更新失败，请稍后重试")));
    co_return;
  }
  if (dialog && !dialog->isDismissed()) dialog->dismiss();
  showSnackBar(QStringLiteral("头像已更新"));
}

// ---- password ----

QCoro::Task<void> ProfileScreen::showChangePasswordDialog() {
  const AliveToken alive = lifetime_.token();
  AuthService& auth = *services_.auth;
  const ProfileDialogFrame frame =
      makeProfileDialog(dialogHost(), theme_, QStringLiteral("passwordDialog"), QStringLiteral("修改密码"),
                        false, pm::kFormDialogWidth);
  QLineEdit* current = newProfileDialogField(frame.card, QStringLiteral("passwordCurrent"),
                                             QStringLiteral("当前密码"), true);
  QLineEdit* next = newProfileDialogField(frame.card, QStringLiteral("passwordNew"),
                                          QStringLiteral("新密码（至少6位）"), true);
  QLineEdit* confirmation = newProfileDialogField(frame.card, QStringLiteral("passwordConfirm"),
                                                  QStringLiteral("确认新密码"), true);
  frame.body->addWidget(current);
  frame.body->addWidget(next);
  frame.body->addWidget(confirmation);
  auto result = std::make_shared<std::optional<PasswordEntries>>();
  QPushButton* cancel = addProfileDialogButton(frame, QStringLiteral("取消"),
                                               QStringLiteral("passwordCancel"),
                                               DialogButtonRole::text);
  QPushButton* save = addProfileDialogButton(frame, QStringLiteral("保存"),
                                             QStringLiteral("passwordSave"),
                                             DialogButtonRole::primary);
  connect(cancel, &QPushButton::clicked, frame.overlay, &ModalOverlay::dismiss);
  connect(save, &QPushButton::clicked, frame.overlay,
          [current, next, confirmation, result, overlay = frame.overlay] {
            PasswordEntries entries{current->text().trimmed(), next->text().trimmed(),
                                    confirmation->text().trimmed()};
            if (entries.current.isEmpty() || entries.next.isEmpty() ||
                entries.confirmation.isEmpty()) {
              return;
            }
            if (entries.next.size() < profile_rules::kMinimumPasswordLength) return;
            if (entries.next != entries.confirmation || entries.next == entries.current) return;
            *result = std::move(entries);
            overlay->dismiss();
          });
  frame.overlay->open();
  current->setFocus();
  co_await frame.overlay->closed();
  if (!alive.alive() || !*result) co_return;
  const PasswordEntries entries = **result;
  try {
    co_await auth.changePassword(entries.current, entries.next, entries.confirmation);
    if (!alive.alive()) co_return;
    showSnackBar(QStringLiteral("密码已修改"));
  } catch (...) {
    if (!alive.alive()) co_return;
    showSnackBar(safeErrorMessage(std::current_exception(), SafeErrorKind::authentication,
                                  QStringLiteral("密码修改失败，请稍后重试")));
  }
}

// ---- security questions ----

QCoro::Task<void> ProfileScreen::showSecurityQuestionsDialog() {
  const AliveToken alive = lifetime_.token();
  platform::HttpClient& client = *services_.client;
  const ProfileDialogFrame frame =
      makeProfileDialog(dialogHost(), theme_, QStringLiteral("securityDialog"), QStringLiteral("密保设置"),
                        false, pm::kFormDialogWidth);
  QLineEdit* password = newProfileDialogField(frame.card, QStringLiteral("securityPassword"),
                                              QStringLiteral("当前密码"), true);
  auto* question = new ThemedComboBox(theme_, frame.card);
  question->setObjectName(QStringLiteral("securityQuestion"));
  question->setMinimumHeight(pm::kFieldHeight);
  question->addItems(securityQuestions());
  question->setPlaceholderText(QStringLiteral("选择密保问题"));
  question->setCurrentIndex(-1);
  QLineEdit* answer = newProfileDialogField(frame.card, QStringLiteral("securityAnswer"),
                                            QStringLiteral("密保答案"), false);
  frame.body->addWidget(password);
  frame.body->addWidget(question);
  frame.body->addWidget(answer);
  auto result = std::make_shared<std::optional<SecurityEntries>>();
  QPushButton* cancel = addProfileDialogButton(frame, QStringLiteral("取消"),
                                               QStringLiteral("securityCancel"),
                                               DialogButtonRole::text);
  QPushButton* save = addProfileDialogButton(frame, QStringLiteral("保存"),
                                             QStringLiteral("securitySave"),
                                             DialogButtonRole::primary);
  connect(cancel, &QPushButton::clicked, frame.overlay, &ModalOverlay::dismiss);
  connect(save, &QPushButton::clicked, frame.overlay,
          [password, question, answer, result, overlay = frame.overlay] {
            SecurityEntries entries{password->text().trimmed(), question->currentText(),
                                    answer->text().trimmed()};
            if (entries.password.isEmpty() || question->currentIndex() < 0 ||
                entries.answer.isEmpty()) {
              return;
            }
            *result = std::move(entries);
            overlay->dismiss();
          });
  frame.overlay->open();
  password->setFocus();
  co_await frame.overlay->closed();
  if (!alive.alive() || !*result) co_return;
  const SecurityEntries entries = **result;
  QString failure;
  try {
    auto posting = postSecurityQuestions(client, entries.password, entries.question, entries.answer);
    const platform::HttpResponse reply = co_await std::move(posting);
    if (!alive.alive()) co_return;
    if (profile_rules::isAcceptedReply(reply)) {
      showSnackBar(QStringLiteral("密保设置已保存"));
      co_return;
    }
    failure = profile_rules::shownFailureText(
        profile_rules::replyMessage(reply.data, QStringLiteral("密保设置失败")));
  } catch (...) {
    if (!alive.alive()) co_return;
    failure = profile_rules::securityFailureMessage(std::current_exception());
  }
  showSnackBar(failure);
}

// ---- VIP ----

QCoro::Task<void> ProfileScreen::showVipDialog() {
  const AliveToken alive = lifetime_.token();
  QString text;
  if (!signedIn_) {
    text = QStringLiteral("登录后即可查看会员状态。");
  } else if (isVip()) {
    const QString expiry = vipExpireText();
    text = QStringLiteral("当前为 VIP 会员") +
           (expiry.isEmpty() ? QString() : QStringLiteral("，有效期至 ") + expiry) +
           QStringLiteral("。");
  } else if (isVipExpired()) {
    text = QStringLiteral("当前会员已过期，请重新开通会员权益。");
  } else {
    text = QStringLiteral("当前暂未开通会员权益。");
  }
  MessageDialogContent dialogMessage;
  dialogMessage.objectName = QStringLiteral("vipDialog");
  dialogMessage.title = QStringLiteral("会员中心");
  dialogMessage.text = text;
  dialogMessage.buttons = {{QStringLiteral("关闭"), QStringLiteral("vipDialogClose")}};
  if (!signedIn_) {
    dialogMessage.buttons.push_back(
        {QStringLiteral("去登录"), QStringLiteral("vipDialogLogin"), true});
  }
  dialogMessage.barrierDismissible = true;
  auto asking = showMessageDialog(dialogHost(), theme_, std::move(dialogMessage));
  const std::optional<int> answer = co_await std::move(asking);
  if (!alive.alive() || answer != 1) co_return;
  start(showLoginDialog(), "sign-in");
}

}  // namespace vorn
