// Titles, names and texts from the service on the shared screen parts: a text
// that looks like markup shows as written and keeps the label's size.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/plain_text_expectations.h"
#include "app/theme/theme_controller.h"
#include "app/services/cache/network_image_cache.h"
#include "app/features/shell/opening_overlay.h"
#include "app/features/settings/pc_announcement_dialog.h"
#include "app/features/settings/pc_update_dialog.h"
#include "app/ui/plain_text_label.h"
#include "app/features/shell/resume_prompt_card.h"
#include "app/features/shell/user_area.h"
#include "app/features/player/player_layers.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

using testing::expectShownAsWritten;
using testing::kMarkupTexts;

QLabel* labelNamed(QWidget* parent, const char* name) {
  return parent->findChild<QLabel*>(QString::fromLatin1(name));
}

class PlainTextLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.resize(1400, 900);
    host.show();
  }

  ThemeController theme;
  NetworkImageCache images;
  QWidget host;
};

TEST_F(PlainTextLabelsTest, VideoTitlesOnThePlayerTheResumeCardAndTheOpeningOverlay) {
  for (const QString& text : kMarkupTexts) {
    SCOPED_TRACE(text.toStdString());
    PlayerLayers layers(&host);
    layers.resize(1400, 800);
    layers.setFullscreen(true);
    layers.setTitle(text);
    layers.show();
    QCoreApplication::processEvents();
    expectShownAsWritten(labelNamed(&layers, "playerFullscreenTitle"), text);

    ResumePromptCard card(theme, images, &host);
    card.showEntry(Json{{"title", text.toStdString()},
                        {"episodeTitle", text.toStdString()},
                        {"positionMs", 61'000}},
                   5);
    expectShownAsWritten(labelNamed(&card, "resumePromptTitle"), text);
    expectShownAsWritten(labelNamed(&card, "resumePromptDetail"), text,
                         QStringLiteral("%1 · 观看至 1:01"));

    OpeningOverlay opening(theme, &host);
    opening.setTitle(text);
    expectShownAsWritten(labelNamed(&opening, "openingOverlayText"), text,
                         QStringLiteral("正在打开 %1"));
  }
}

TEST_F(PlainTextLabelsTest, NicknamesAnnouncementsAndUpdateNotes) {
  for (const QString& text : kMarkupTexts) {
    SCOPED_TRACE(text.toStdString());
    UserArea user(theme, images, &host);
    user.showUser(UserArea::User{.nickname = text});
    expectShownAsWritten(labelNamed(&user, "userAreaNickname"), text);

    PCAnnouncementConfig announcement;
    announcement.isMaintenance = true;
    announcement.title = text;
    announcement.message = text;
    announcement.affectedFeatures = {text};
    PCAnnouncementDialog notice(announcement, theme, [] { return QDateTime::currentDateTime(); });
    expectShownAsWritten(labelNamed(&notice, "announcementDialogTitle"), text);
    expectShownAsWritten(labelNamed(&notice, "announcementDialogMessage"), text);
    expectShownAsWritten(labelNamed(&notice, "announcementDialogChip"), text);

    PCUpdateInfo offer;
    offer.version = text;
    offer.versionCode = 200;
    offer.description = text;
    offer.downloadUrl = QStringLiteral("https://example.test/a.exe");
    PCUpdateDialog update(offer, UpdateDialogServices{}, theme);
    expectShownAsWritten(labelNamed(&update, "updateDialogVersion"), text, QStringLiteral("版本 %1"));
    expectShownAsWritten(labelNamed(&update, "updateDialogNotes"), text);
  }
}

TEST(PlainToolTipTest, MarkupShowsAsWrittenAndOtherTextsStayAsTheyAre) {
  for (const QString& text : kMarkupTexts) {
    SCOPED_TRACE(text.toStdString());
    // Tool tips read a text as markup when it looks like markup.
    const QString tip = plainToolTip(text);
    QTextDocument document;
    document.setHtml(tip);
    EXPECT_EQ(Qt::mightBeRichText(tip) ? document.toPlainText() : tip, text);
  }
  EXPECT_EQ(plainToolTip(QStringLiteral("普通标题 a < b")), QStringLiteral("普通标题 a < b"));
  EXPECT_EQ(plainToolTip(QString()), QString());
}

}  // namespace
}  // namespace vorn
