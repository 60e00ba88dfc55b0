// In-window dialogs lay out for their texts at every text size the font
// settings allow: wrapped lines get the height they need at the card's real
// width, and buttons keep the height of their text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include "app/features/shell/window_close_dialog.h"
#include "app/services/preferences/desktop_font_settings.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/message_dialog.h"
#include "app/ui/modal_overlay.h"
#include "app/typography_sweep.h"

namespace vorn {
namespace {

using testing::describeTypography;
using testing::expectNothingCut;
using testing::typographySweep;

TEST(DialogLayoutTest, AMessageWithALongTextShowsEveryLineAndButtonAtEveryTextSize) {
  for (const Typography& typography : typographySweep()) {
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
    expectNothingCut(overlay->card(), describeTypography(typography));
    overlay->dismiss();
  }
}

TEST(DialogLayoutTest, TheCloseDialogsChoicesFitTheirTextsAtEveryTextSize) {
  const double standard = infoOf(DesktopFontScale::standard).factor;
  for (const Typography& typography : typographySweep()) {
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
      const std::string where = describeTypography(typography);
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

// At the largest size in bold, in every family, each choice shows its title and
// its whole description (on more lines where one is too short).
TEST(DialogLayoutTest, TheCloseDialogsChoicesShowTheirWholeTextsInEveryFamily) {
  const std::pair<const char*, QString> descriptions[] = {
      {"closeOptionMinimize", QStringLiteral("关闭播放页面并停止播放，可从托盘图标重新打开")},
      {"closeOptionExit", QStringLiteral("保存当前播放进度并完全退出 澜屿视频")},
  };
  for (const Typography& typography : testing::largestBoldInEveryFamily()) {
    ThemeController theme;
    ASSERT_TRUE(testing::useTypography(theme, typography));
    QWidget host;
    host.resize(1100, 760);
    host.setFont(theme.theme().font(theme.theme().text.bodyMedium));
    host.show();
    auto asking = showWindowCloseDialog(&host, theme, QStringLiteral("澜屿视频"), true);
    QCoreApplication::processEvents();
    auto* overlay = host.findChild<ModalOverlay*>(QStringLiteral("windowCloseDialog"));
    ASSERT_NE(overlay, nullptr);
    const std::string where = describeTypography(typography);
    expectNothingCut(overlay->card(), where);
    for (const auto& [name, description] : descriptions) {
      auto* option = overlay->findChild<QWidget*>(QString::fromLatin1(name));
      ASSERT_NE(option, nullptr);
      QStringList texts;
      for (auto* label : option->findChildren<QLabel*>()) texts << label->text();
      EXPECT_TRUE(texts.contains(description)) << where << ": " << name;
      EXPECT_LE(overlay->card()->width(), metrics::kDialogMaxWidth);
    }
    overlay->dismiss();
  }
}

}  // namespace
}  // namespace vorn
