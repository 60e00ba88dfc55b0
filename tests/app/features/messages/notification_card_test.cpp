// A notification card's title and content: whole when they fit, else cut at
// the card's width with an ellipsis, however long the text is.
#include "app/features/messages/notification_card.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include "app/long_service_texts.h"
#include "app/theme/theme_controller.h"

namespace vorn {
namespace {

TEST(NotificationCardTest, TextsFitTheirLinesWithAnEllipsisWhenCut) {
  ThemeController theme;
  const QString ellipsis(QChar(0x2026));
  std::vector<testing::LongServiceText> texts = testing::longServiceTexts();
  texts.push_back({"short", QStringLiteral("服务器维护通知")});
  for (const testing::LongServiceText& text : texts) {
    SCOPED_TRACE(text.name);
    NotificationCard card(QStringLiteral("notificationCard0"),
                          NotificationModel::fromJson(Json{{"id", "n1"},
                                                           {"type", "system"},
                                                           {"title", text.text.toStdString()},
                                                           {"content", text.text.toStdString()}}),
                          NotificationType::system, theme);
    card.resize(600, 120);
    card.show();
    QCoreApplication::processEvents();
    for (const auto& [name, lines] :
         {std::pair("notificationCardTitle", 1), std::pair("notificationCardContent", 2)}) {
      auto* label = card.findChild<QLabel*>(QString::fromLatin1(name));
      ASSERT_NE(label, nullptr) << name;
      const QStringList shown = label->text().split(QLatin1Char('\n'));
      ASSERT_LE(shown.size(), lines) << name;
      for (const QString& line : shown) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << name;
      }
      if (text.text.size() < 20) {
        EXPECT_EQ(label->text(), text.text) << name;
        continue;
      }
      EXPECT_EQ(shown.size(), lines) << name;
      EXPECT_TRUE(shown.back().endsWith(ellipsis)) << name;
      QString shownText = shown.join(QString());
      shownText.chop(1);
      EXPECT_TRUE(text.text.startsWith(shownText)) << name;
    }
  }
}

}  // namespace
}  // namespace vorn
