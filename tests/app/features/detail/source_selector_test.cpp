// The source selector by object name: names, badges, selection and taps.
#include <gtest/gtest.h>

#include <QLabel>

#include "app/features/detail/source_selector.h"
#include "app/theme/theme_controller.h"

namespace vorn {
namespace {

Json sourcesOf(int count) {
  Json sources = Json::array();
  for (int i = 0; i < count; ++i) sources.push_back(Json{{"source_name", "线路" + std::to_string(i)}});
  return sources;
}

TEST(SourceSelectorTest, NamesAndBadgesFollowTheSourceEntries) {
  struct Case {
    Json source;
    int index;
    QString name;
    QString badge;
  };
  const std::vector<Case> cases = {
      {Json{{"source_name", "高清"}, {"access_level", "vip"}}, 0, "高清", "VIP"},
      {Json{{"name", "备用"}, {"access_level", "login"}}, 1, "备用", "登录"},
      {Json{{"source_name", "大写"}, {"access_level", "VIP"}}, 0, "大写", ""},
      {Json{{"source_name", "免费"}, {"access_level", "free"}}, 0, "免费", ""},
      {Json{{"source_name", ""}, {"name", "不用"}}, 0, "", ""},
      {Json{{"code", "x"}}, 2, "线路3", ""},
      {Json("not a map"), 3, "线路4", ""},
      {Json{{"name", 12}, {"access_level", nullptr}}, 0, "12", ""},
  };
  ThemeController theme;
  for (const Case& c : cases) {
    SourceButton button(c.index, c.source, theme);
    EXPECT_EQ(button.name(), c.name) << c.source.dump();
    EXPECT_EQ(button.badge(), c.badge) << c.source.dump();
    EXPECT_EQ(button.objectName(), QStringLiteral("sourceButton%1").arg(c.index));
  }
}

TEST(SourceSelectorTest, TheDragHintShowsFromFiveSourcesAndTapsReportTheIndex) {
  ThemeController theme;
  std::vector<std::int64_t> taps;
  SourceSelector::Inputs inputs;
  inputs.sources = sourcesOf(4);
  inputs.currentSourceIndex = 1;
  inputs.onSwitchSource = [&](std::int64_t index) { taps.push_back(index); };
  SourceSelector selector(inputs, theme);
  selector.show();
  auto* hint = selector.findChild<QWidget*>(QStringLiteral("sourceSelectorDragHint"));
  auto* count = selector.findChild<QLabel*>(QStringLiteral("sourceSelectorCount"));
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->isVisible());
  EXPECT_EQ(count->text(), "4 条可用");
  EXPECT_TRUE(selector.sourceButton(1)->isSelected());
  EXPECT_FALSE(selector.sourceButton(0)->isSelected());

  inputs.sources = sourcesOf(5);
  inputs.currentSourceIndex = 4;
  selector.setInputs(inputs);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(count->text(), "5 条可用");
  EXPECT_TRUE(selector.sourceButton(4)->isSelected());
  EXPECT_EQ(selector.sourceButton(5), nullptr);

  // Every button reports, the current one too.
  selector.findChild<QAbstractButton*>(QStringLiteral("sourceButton2"))->click();
  selector.findChild<QAbstractButton*>(QStringLiteral("sourceButton4"))->click();
  EXPECT_EQ(taps, (std::vector<std::int64_t>{2, 4}));

  // The same sources with another current one keep their buttons.
  SourceButton* kept = selector.sourceButton(0);
  inputs.currentSourceIndex = 0;
  selector.setInputs(inputs);
  EXPECT_EQ(selector.sourceButton(0), kept);
  EXPECT_TRUE(kept->isSelected());
  EXPECT_FALSE(selector.sourceButton(4)->isSelected());
}

}  // namespace
}  // namespace vorn
