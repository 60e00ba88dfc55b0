#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/screens/notifications/notification_detail_screen.h"
#include "app/services/api/api_service.h"
#include "platform/core/json.h"

namespace vorn {

namespace {

std::optional<QString> promptNotificationReply(QWidget* parent) {
  // On the heap: the dialog's own event loop may delete the page it belongs to
  // (a sign-in change closes the detail page), and the dialog with it.
  const QPointer<QDialog> owned = new QDialog(parent);
  QDialog& dialog = *owned;
  dialog.setObjectName(QStringLiteral("notificationReplyDialog"));
  dialog.setWindowTitle(QStringLiteral("回复评论"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* field = new QPlainTextEdit;
  field->setObjectName(QStringLiteral("notificationReplyField"));
  field->setPlaceholderText(QStringLiteral("请输入回复内容"));
  field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);
  auto* counter = new QLabel(QStringLiteral("0/500"));
  counter->setAlignment(Qt::AlignRight);
  QObject::connect(field, &QPlainTextEdit::textChanged, &dialog, [field, counter] {
    QString text = field->toPlainText();
    if (text.size() > NotificationDetailScreen::kReplyMaxLength) {
      text.truncate(NotificationDetailScreen::kReplyMaxLength);
      field->setPlainText(text);
      field->moveCursor(QTextCursor::End);
    }
    counter->setText(QStringLiteral("%1/500").arg(text.size()));
  });
  auto* buttons = new QDialogButtonBox;
  auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  auto* send = buttons->addButton(QStringLiteral("发送"), QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("notificationReplyCancel"));
  send->setObjectName(QStringLiteral("notificationReplySend"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(field);
  layout->addWidget(counter);
  layout->addWidget(buttons);
  field->setFocus();
  const int result = dialog.exec();
  if (!owned) return std::nullopt;
  const QString text = field->toPlainText();
  delete owned.data();
  if (result != QDialog::Accepted) return std::nullopt;
  return text;
}

}  // namespace

NotificationDetailServices NotificationDetailServices::forWindow(AppContext& context,
                                                                 const ThemeController& theme) {
  ApiService& api = context.api();
  return NotificationDetailServices{
      context.auth(),
      context.notificationController(),
      theme,
      [&api](int page) { return api.getFeedbackHistory(page); },
      [&api](qint64 videoId) { return api.fetchVideoDetail(videoId); },
      [&api](QString content, qint64 parentId, qint64 replyToId, QString videoId) {
        return api.createComment(std::move(content), parentId, replyToId, std::move(videoId));
      },
      &promptNotificationReply,
      platform::UrlOpener(),
  };
}

}  // namespace vorn
