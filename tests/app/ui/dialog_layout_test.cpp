// In-window dialogs lay out for their texts at every text size the font
// settings allow: wrapped lines get the height they need at the card's real
// width, and buttons keep the height of their text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/features/shell/window_close_dialog.h"
#include "app/services/preferences/desktop_font_settings.h"
#include "app/theme/theme_controller.h"
#include "app/ui/message_dialog.h"
#include "app/ui/modal_overlay.h"

namespace vorn {
namespace {

// Every text size with the system font, then the largest size with the fonts
// whose Chinese glyphs come from a fallback or are wider, and the boldest weight.
std::vector<Typography> typographies() {
  std::vector<Typography> all;
  for (const DesktopFontScale scale :
       {DesktopFontScale::standard, DesktopFontScale::large, DesktopFontScale::extraLarge}) {
    all.push_back({DesktopFontFamily::system, DesktopFontWeight::regular, infoOf(scale).factor});
  }
  const double largest = infoOf(DesktopFontScale::extraLarge).factor;
  for (const DesktopFontFamily family : {DesktopFontFamily::sfPro, DesktopFontFamily::dongFang}) {
    all.push_back({family, DesktopFontWeight::bold, largest});
  }
  return all;
}

std::string describe(const Typography& typography) {
  return "family " + std::to_string(static_cast<int>(typography.family)) + " weight " +
         std::to_string(static_cast<int>(typography.weight)) + " scale " +
         std::to_string(typography.textScale);
}

// Every label and button of the card shows its whole text: no wrapped label
// lower than its lines, no button lower than its text, nothing outside the card.
void expectNothingCut(QWidget* card, const std::string& where) {
  for (QLabel* label : card->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(card) || label->text().isEmpty()) continue;
    const int needed =
        label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    EXPECT_GE(label->height(), needed) << where << ": " << label->text().toStdString();
    EXPECT_TRUE(card->rect().contains(QRect(label->mapTo(card, QPoint()), label->size())))
        << where << ": " << label->text().toStdString();
  }
  for (QPushButton* button : card->findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(card)) continue;
    EXPECT_GE(button->height(), button->sizeHint().height())
        << where << ": " << button->text().toStdString();
    EXPECT_TRUE(card->rect().contains(QRect(button->mapTo(card, QPoint()), button->size())))
        << where << ": " << button->text().toStdString();
  }
}

TEST(DialogLayoutTest, AMessageWithALongTextShowsEveryLineAndButtonAtEveryTextSize) {
  for (const Typography& typography : typographies()) {
    ThemeController theme;
    theme.setTypography(typography);
    QWidget host;
    host.resize(1100, 760);
    host.setFont(theme.theme().font(theme.theme().text.bodyMedium));
    host.show();
    MessageDialogContent dialogMessage;
    dialogMessage.objectName = QStringLiteral("longMessage");
    dialogMessage.title = QStringLiteral("看广告解锁");
    dialogMessage.text = QStringLiteral(
        "Windows端暂未接入激励广告，请在手机端观看完整广告解锁。解锁权限同步后可在PC端继续观看。");
    dialogMessage.buttons = {{QStringLiteral("稍后再说"), QStringLiteral("later"), false},
                             {QStringLiteral("注册登录"), QStringLiteral("login"), true}};
    auto asking = showMessageDialog(&host, theme, dialogMessage);
    QCoreApplication::processEvents();
    auto* overlay = host.findChild<ModalOverlay*>(QStringLiteral("longMessage"));
    ASSERT_NE(overlay, nullptr);
    expectNothingCut(overlay->card(), describe(typography));
    overlay->dismiss();
  }
}

TEST(DialogLayoutTest, TheCloseDialogsChoicesFitTheirTextsAtEveryTextSize) {
  const double standard = infoOf(DesktopFontScale::standard).factor;
  for (const Typography& typography : typographies()) {
    for (const bool trayAvailable : {true, false}) {
      ThemeController theme;
      theme.setTypography(typography);
      QWidget host;
      host.resize(1100, 760);
      host.setFont(theme.theme().font(theme.theme().text.bodyMedium));
      host.show();
      auto asking = showWindowCloseDialog(&host, theme, QStringLiteral("澜屿视频"), trayAvailable);
      QCoreApplication::processEvents();
      auto* overlay = host.findChild<ModalOverlay*>(QStringLiteral("windowCloseDialog"));
      ASSERT_NE(overlay, nullptr);
      const std::string where = describe(typography);
      expectNothingCut(overlay->card(), where);
      const AppThemeData& look = theme.theme();
      const int lines =
          QFontMetrics(look.font(15, 600)).height() + QFontMetrics(look.font(12, 400)).height();
      for (const char* name : {"closeOptionMinimize", "closeOptionExit"}) {
        auto* option = overlay->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(option, nullptr);
        EXPECT_GT(option->height(), lines) << where << ": " << name;
        EXPECT_TRUE(overlay->card()->rect().contains(option->geometry())) << where << ": " << name;
        if (typography.textScale != standard) continue;
        // At the standard size the dialog is wide enough for every description
        // (the one telling there is no tray included) between icon and check mark.
        const int besideIconAndCheck = option->width() - 100;
        EXPECT_GE(besideIconAndCheck,
                  QFontMetrics(look.font(12, 400)).horizontalAdvance(option->toolTip()))
            << where << ": " << option->toolTip().toStdString();
      }
      overlay->dismiss();
    }
  }
}

}  // namespace
}  // namespace vorn
