// The feedback dialog of the profile page and the device record it sends.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/features/account/profile_dialog_frame.h"
#include "app/features/account/profile_rules.h"
#include "app/features/account/profile_screen.h"
#include "app/services/feedback/feedback_device_record.h"
#include "app/theme/profile_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/themed_combo_box.h"
#include "app/ui/dialog_parts.h"
#include "app/ui/modal_overlay.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/http/http_client.h"

namespace vorn {

namespace pm = metrics::profile;
using platform::AliveToken;

// The feedback dialog's controls and its submitting flag.
struct ProfileFeedbackForm {
  QPointer<QComboBox> kind;
  QPointer<QPlainTextEdit> content;
  QPointer<QLineEdit> contact;
  QPointer<QPushButton> cancel;
  QPointer<QPushButton> submit;
  bool submitting = false;

  void setSubmitting(bool value) {
    submitting = value;
    for (QWidget* control : {static_cast<QWidget*>(kind.data()),
                             static_cast<QWidget*>(content.data()),
                             static_cast<QWidget*>(contact.data()),
                             static_cast<QWidget*>(cancel.data()),
                             static_cast<QWidget*>(submit.data())}) {
      if (control) control->setEnabled(!value);
    }
    if (submit) submit->setText(value ? QStringLiteral("提交中…") : QStringLiteral("提交"));
  }
};

namespace {

// Keeps at most `limit` code points in the field, whether typed or pasted.
void limitFeedbackContent(QPlainTextEdit* field, int limit) {
  const QString text = field->toPlainText();
  if (profile_rules::codePointCount(text) <= limit) return;
  field->setPlainText(profile_rules::firstCodePoints(text, limit));
  field->moveCursor(QTextCursor::End);
}

QCoro::Task<platform::HttpResponse> postFeedback(platform::HttpClient& client, Json body) {
  platform::RequestOptions options;
  options.method = QStringLiteral("POST");
  options.path = QString::fromLatin1(ProfileScreen::kFeedbackPath);
  options.body = std::move(body);
  options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  co_return co_await client.request(std::move(options));
}

Json feedbackBody(const QString& kind, const QString& content, const QString& contact) {
  Json body = Json::object();
  body["feedback_type"] = kind.toStdString();
  body["content"] = content.toStdString();
  body["contact"] = contact.toStdString();
  return body;
}

}  // namespace

const QStringList& ProfileScreen::feedbackKinds() {
  static const QStringList kinds = {
      QStringLiteral("视频无法播放"), QStringLiteral("界面显示异常"), QStringLiteral("账号登录问题"),
      QStringLiteral("广告相关问题"), QStringLiteral("功能建议"),     QStringLiteral("发现BUG"),
      QStringLiteral("其他问题")};
  return kinds;
}

bool ProfileScreen::isValidFeedbackEmail(const QString& text) {
  return profile_rules::isValidFeedbackEmail(text);
}

QCoro::Task<Json> ProfileScreen::getFeedbackDeviceInfo() {
  if (services_.deviceRecord) {
    auto recording = services_.deviceRecord();
    co_return co_await std::move(recording);
  }
  auto recording = feedbackDeviceRecord(FeedbackDeviceSources::current(inputs_.appName));
  co_return co_await std::move(recording);
}

QCoro::Task<void> ProfileScreen::showFeedbackDialog() {
  const ProfileDialogFrame frame =
      makeProfileDialog(dialogHost(), theme_, QStringLiteral("feedbackDialog"), QStringLiteral("意见反馈"),
                        false, pm::kFeedbackDialogWidth);
  auto form = std::make_shared<ProfileFeedbackForm>();
  auto* scroll = new QScrollArea(frame.card);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMaximumHeight(pm::kFeedbackDialogMaxHeight);
  auto* content = new QWidget;
  seeThrough(scroll, content);
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  const auto caption = [&](const QString& text) {
    auto* label = new QLabel(text, content);
    setThemedFont(label, theme_, 13, 600);
    rows->addWidget(label);
  };

  caption(QStringLiteral("反馈类型"));
  form->kind = new ThemedComboBox(theme_, content);
  form->kind->setObjectName(QStringLiteral("feedbackType"));
  form->kind->setMinimumHeight(pm::kFieldHeight);
  form->kind->addItems(feedbackKinds());
  form->kind->setCurrentIndex(0);
  rows->addWidget(form->kind);

  caption(QStringLiteral("问题描述"));
  form->content = new QPlainTextEdit(content);
  form->content->setObjectName(QStringLiteral("feedbackContent"));
  form->content->setPlaceholderText(QStringLiteral("请详细描述问题，包括操作步骤、出现时间等信息"));
  form->content->setMinimumHeight(pm::kFeedbackLineHeight * pm::kFeedbackMinLines + 16);
  form->content->setMaximumHeight(pm::kFeedbackLineHeight * pm::kFeedbackMaxLines + 16);
  rows->addWidget(form->content);
  auto* counter = new QLabel(QStringLiteral("0/%1").arg(profile_rules::kFeedbackMaxLength), content);
  counter->setObjectName(QStringLiteral("feedbackCounter"));
  setThemedFont(counter, theme_, 12, 400);
  counter->setProperty("textRole", QStringLiteral("secondary"));
  counter->setAlignment(Qt::AlignRight);
  rows->addWidget(counter);
  QPlainTextEdit* description = form->content;
  connect(description, &QPlainTextEdit::textChanged, counter, [description, counter] {
    limitFeedbackContent(description, profile_rules::kFeedbackMaxLength);
    counter->setText(QStringLiteral("%1/%2")
                         .arg(profile_rules::codePointCount(description->toPlainText()))
                         .arg(profile_rules::kFeedbackMaxLength));
  });

  caption(QStringLiteral("联系方式（选填）"));
  form->contact = newProfileDialogField(content, QStringLiteral("feedbackContact"),
                                        QStringLiteral("邮箱地址，方便我们联系你"), false);
  form->contact->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  rows->addWidget(form->contact);
  scroll->setWidget(content);
  frame.body->addWidget(scroll);

  form->cancel = addProfileDialogButton(frame, QStringLiteral("取消"),
                                        QStringLiteral("feedbackCancel"), DialogButtonRole::text);
  form->submit = addProfileDialogButton(frame, QStringLiteral("提交"),
                                        QStringLiteral("feedbackSubmit"),
                                        DialogButtonRole::primary);
  const QPointer<ModalOverlay> dialog(frame.overlay);
  connect(form->cancel, &QPushButton::clicked, frame.overlay, [form, dialog] {
    if (!form->submitting && dialog) dialog->dismiss();
  });
  connect(form->submit, &QPushButton::clicked, this, [this, form, dialog] {
    if (!form->submitting) start(submitFeedback(dialog, form), "feedback");
  });
  frame.overlay->setEscapeAllowed([form] { return !form->submitting; });
  frame.overlay->open();
  co_await frame.overlay->closed();
}

QCoro::Task<void> ProfileScreen::submitFeedback(QPointer<ModalOverlay> dialog,
                                                std::shared_ptr<ProfileFeedbackForm> form) {
  const AliveToken alive = lifetime_.token();
  platform::HttpClient& client = *services_.client;
  if (!form->content || !form->contact || !form->kind) co_return;
  const QString description = form->content->toPlainText().trimmed();
  const QString contact = form->contact->text().trimmed();
  if (description.isEmpty()) {
    showSnackBar(QStringLiteral("请填写反馈内容"));
    co_return;
  }
  if (!contact.isEmpty() && !isValidFeedbackEmail(contact)) {
    showSnackBar(QStringLiteral("请输入有效的邮箱地址"));
    co_return;
  }
  form->setSubmitting(true);
  Json body = feedbackBody(form->kind->currentText(), description, contact);
  QString failure;
  try {
    auto recording = getFeedbackDeviceInfo();
    Json record = co_await std::move(recording);
    if (!alive.alive()) co_return;
    body["device_info"] = std::move(record);
    auto posting = postFeedback(client, std::move(body));
    const platform::HttpResponse reply = co_await std::move(posting);
    if (!alive.alive()) co_return;
    if (profile_rules::isAcceptedReply(reply)) {
      if (!dialog || dialog->isDismissed()) co_return;
      form->submitting = false;
      dialog->dismiss();
      showSnackBar(QStringLiteral("感谢您的反馈，我们会尽快处理"));
      co_return;
    }
    throw platform::Error(profile_rules::replyMessage(reply.data, QStringLiteral("反馈提交失败")));
  } catch (...) {
    if (!alive.alive()) co_return;
    failure = profile_rules::feedbackFailureMessage(std::current_exception());
  }
  if (dialog && !dialog->isDismissed()) form->setSubmitting(false);
  showSnackBar(failure);
}

}  // namespace vorn
