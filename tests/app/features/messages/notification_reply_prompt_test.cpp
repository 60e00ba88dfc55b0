// The reply dialog of the notification detail page: a themed modal over the
// window whose field keeps 500 UTF-16 units without splitting a character.
#include "app/features/messages/notification_reply_prompt.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/qstring_printer.h"
#include "app/theme/theme_controller.h"
#include "app/ui/modal_overlay.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units

TEST(NotificationReplyCutTest, TheCutKeepsWholeCharacters) {
  const struct {
    const char* name;
    QString text;
    QString kept;
  } cases[] = {
      {"short", QStringLiteral("好的"), QStringLiteral("好的")},
      {"one unit over", QString(500, u'a') + u'b', QString(500, u'a')},
      {"a pair across the limit", QString(499, u'a') + kFace, QString(499, u'a')},
      {"a pair ending at the limit", QString(498, u'a') + kFace + u'c', QString(498, u'a') + kFace},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cutAtCharacterBoundary(c.text, 500), c.kept) << c.name;
  }
}

class NotificationReplyPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.resize(900, 700);
    host.show();
  }
  ModalOverlay* dialog() {
    return host.findChild<ModalOverlay*>(QStringLiteral("notificationReplyDialog"));
  }
  template <class T>
  T* part(const char* name) {
    return dialog()->findChild<T*>(QString::fromLatin1(name));
  }

  ThemeController theme;
  QWidget host;
};

TEST_F(NotificationReplyPromptTest, SendGivesTheTypedTextCutAtACharacter) {
  QCoro::Task<std::optional<QString>> asking = promptNotificationReply(&host, theme);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->geometry(), host.rect()) << "a modal over the whole host, not a window";
  auto* field = part<QPlainTextEdit>("notificationReplyField");
  field->setPlainText(QString(499, u'x') + kFace);
  EXPECT_EQ(field->toPlainText(), QString(499, u'x'));
  EXPECT_EQ(part<QLabel>("notificationReplyCounter")->text(), QStringLiteral("499/500"));
  part<QPushButton>("notificationReplySend")->click();
  EXPECT_EQ(testing::expectValue(std::move(asking)), std::optional<QString>(QString(499, u'x')));
}

TEST_F(NotificationReplyPromptTest, CancelOrABarrierClickGivesNothing) {
  for (const bool barrier : {false, true}) {
    QCoro::Task<std::optional<QString>> asking = promptNotificationReply(&host, theme);
    ModalOverlay* shown = nullptr;
    for (auto* overlay : host.findChildren<ModalOverlay*>(QStringLiteral("notificationReplyDialog"))) {
      if (!overlay->isDismissed()) shown = overlay;
    }
    ASSERT_NE(shown, nullptr);
    shown->findChild<QPlainTextEdit*>(QStringLiteral("notificationReplyField"))
        ->setPlainText(QStringLiteral("不发了"));
    if (barrier) {
      QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(2, 2));
    } else {
      shown->findChild<QPushButton*>(QStringLiteral("notificationReplyCancel"))->click();
    }
    EXPECT_EQ(testing::expectValue(std::move(asking)), std::nullopt) << barrier;
  }
}

}  // namespace
}  // namespace vorn
