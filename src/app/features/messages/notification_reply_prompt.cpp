#include "app/features/messages/notification_reply_prompt.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "app/features/messages/notification_detail_screen.h"
#include "app/features/account/profile_dialog_frame.h"
#include "app/theme/profile_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/modal_overlay.h"

namespace vorn {

namespace {

constexpr int kLimit = NotificationDetailScreen::kReplyMaxLength;
constexpr int kFieldLines = 3;

QString counterText(qsizetype length) { return QStringLiteral("%1/%2").arg(length).arg(kLimit); }

// Keeps the field within the limit and the counter in step with it.
void limitField(QPlainTextEdit* field, QLabel* counter) {
  const QString text = field->toPlainText();
  if (text.size() > kLimit) {
    field->setPlainText(cutAtCharacterBoundary(text, kLimit));
    field->moveCursor(QTextCursor::End);
    return;  // the change comes back here with the cut text
  }
  counter->setText(counterText(text.size()));
}

}  // namespace

QString cutAtCharacterBoundary(const QString& text, int limit) {
  if (text.size() <= limit) return text;
  qsizetype cut = limit;
  if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
  return text.left(cut);
}

QCoro::Task<std::optional<QString>> promptNotificationReply(QWidget* host,
                                                            const ThemeController& theme) {
  if (!host) co_return std::nullopt;
  const ProfileDialogFrame frame =
      makeProfileDialog(host, theme, QStringLiteral("notificationReplyDialog"),
                        QStringLiteral("回复评论"), true, metrics::profile::kFormDialogWidth);
  auto* field = new QPlainTextEdit(frame.card);
  field->setObjectName(QStringLiteral("notificationReplyField"));
  field->setPlaceholderText(QStringLiteral("请输入回复内容"));
  setThemedFont(field, theme, [](const AppThemeData& now) { return now.font(now.dialogContent); });
  bindToTheme(field, theme, QStringLiteral("height"), [field](const AppThemeData&) {
    field->setFixedHeight(field->fontMetrics().lineSpacing() * kFieldLines + 16);
  });
  auto* counter = new QLabel(counterText(0), frame.card);
  counter->setObjectName(QStringLiteral("notificationReplyCounter"));
  counter->setAlignment(Qt::AlignRight);
  counter->setProperty("textRole", QStringLiteral("secondary"));
  QObject::connect(field, &QPlainTextEdit::textChanged, counter,
                   [field, counter] { limitField(field, counter); });
  frame.body->addWidget(field);
  frame.body->addWidget(counter);
  QPushButton* cancel = addProfileDialogButton(frame, QStringLiteral("取消"),
                                               QStringLiteral("notificationReplyCancel"),
                                               DialogButtonRole::text);
  QPushButton* send = addProfileDialogButton(frame, QStringLiteral("发送"),
                                             QStringLiteral("notificationReplySend"),
                                             DialogButtonRole::primary);
  // The typed text outlives the dialog, which goes when it closes.
  auto typed = std::make_shared<std::optional<QString>>();
  QObject::connect(cancel, &QPushButton::clicked, frame.overlay, &ModalOverlay::dismiss);
  QObject::connect(send, &QPushButton::clicked, frame.overlay,
                   [typed, field, overlay = frame.overlay] {
                     *typed = field->toPlainText();
                     overlay->dismiss();
                   });
  frame.overlay->open();
  field->setFocus();
  co_await frame.overlay->closed();
  co_return *typed;
}

}  // namespace vorn
