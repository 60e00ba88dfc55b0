// The resume card at every text size: it grows downwards from its top edge so
// the continue button and every text keep their size.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/features/shell/resume_prompt_card.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/typography_sweep.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

using testing::describeTypography;
using testing::expectNothingCut;
using testing::typographySweep;

TEST(ResumePromptCardTest, EveryTextAndTheContinueButtonFitAtEveryTextSize) {
  NetworkImageCache images;
  for (const Typography& typography : typographySweep()) {
    ThemeController theme;
    theme.setTypography(typography);
    QWidget host;
    host.resize(900, 600);
    AppTheme::applyToWindow(&host, theme.theme());
    host.show();
    ResumePromptCard card(theme, images, &host);
    card.move(500, 56);
    card.showEntry(Json{{"title", "长安三万里：一部很长很长的电影标题"},
                        {"episodeTitle", "第12集"},
                        {"positionMs", 3'725'000}},
                   10);
    QCoreApplication::processEvents();
    const std::string where = describeTypography(typography);
    expectNothingCut(&card, where);
    EXPECT_EQ(card.geometry().topLeft(), QPoint(500, 56)) << where;
    EXPECT_GE(card.height(), 132) << where;
  }
}

}  // namespace
}  // namespace vorn
