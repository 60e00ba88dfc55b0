// The sample catalogue grown to a real service's scale: hundreds of distinct
// videos a category, long schedule days, crowded live groups, a long history,
// favourites and mailbox, the same on every run, and nothing changed at one
// copy.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <stdexcept>

#include "support/catalogue/catalogue_copies.h"
#include "support/catalogue/json_values.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;
using json_values::text;

constexpr int kCopies = 40;

Json demoDocument() {
  QFile file(ServiceCatalogue::demoDataFile());
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  return Json::parse(bytes.constBegin(), bytes.constEnd());
}

TEST(CatalogueCopiesTest, OneCopyIsTheSamplesAndTheCountIsBounded) {
  const Json samples = demoDocument();
  Json document = samples;
  catalogue_copies::multiply(document, 1);
  EXPECT_EQ(document, samples);
  for (const int copies : {0, -1, catalogue_copies::kMostCopies + 1}) {
    EXPECT_THROW(catalogue_copies::multiply(document, copies), std::runtime_error) << copies;
  }
}

TEST(CatalogueCopiesTest, EveryListIsAsLongAsARealServicesAndItsItemsDistinct) {
  const auto plain = ServiceCatalogue::demo("http://127.0.0.1:1");
  const auto large = ServiceCatalogue::demo("http://127.0.0.1:1", kCopies);
  const ContentLibrary& content = large->content();

  // Categories: every one holds its samples kCopies times, each with its own id and title.
  for (const Json& category : content.categories()) {
    VideoFilter filter;
    filter.typeId = json_values::integerOr(category, "type_id", 0);
    const auto samples = plain->content().list(filter).size();
    const auto listed = content.list(filter);
    SCOPED_TRACE(filter.typeId);
    EXPECT_EQ(listed.size(), samples * kCopies);
    EXPECT_GE(listed.size(), 400);
  }
  QSet<qint64> ids;
  QSet<QString> titles;
  for (const ContentLibrary::Video* video : content.videos()) {
    ids.insert(video->id);
    titles.insert(text(video->record, "vod_name"));
  }
  EXPECT_EQ(ids.size(), content.videos().size());
  EXPECT_EQ(titles.size(), content.videos().size()) << "every copy has a title of its own";

  // The schedule, the live groups, the demo account's history and favourites.
  const Json plainDays = plain->content().schedule();
  const Json days = content.schedule();
  for (const auto& [day, entries] : days.items()) {
    EXPECT_EQ(entries.size(), plainDays[day].size() * kCopies) << "day " << day;
  }
  const Json groups = content.liveCatalogue()["groups"];
  const Json plainGroups = plain->content().liveCatalogue()["groups"];
  QSet<QString> channelIds;
  qsizetype channels = 0;
  for (size_t index = 0; index < groups.size(); ++index) {
    EXPECT_EQ(groups[index]["channels"].size(), plainGroups[index]["channels"].size() * kCopies);
    for (const Json& channel : groups[index]["channels"]) {
      channelIds.insert(text(channel, "id"));
      ++channels;
    }
  }
  EXPECT_GE(groups[0]["channels"].size(), 100u);
  EXPECT_EQ(channelIds.size(), channels);
  const qint64 demo = large->accounts().accountByName("demo")->id;
  const qint64 plainDemo = plain->accounts().accountByName("demo")->id;
  EXPECT_EQ(large->sync().history(demo).size(), plain->sync().history(plainDemo).size() * kCopies);
  EXPECT_EQ(large->sync().favourites(demo).size(),
            plain->sync().favourites(plainDemo).size() * kCopies);
  EXPECT_GE(large->sync().history(demo).size(), 400);
  const auto total = [](const Json& page) { return page["total"].get<qint64>(); };
  EXPECT_EQ(total(large->messages().feedbackHistory(demo, 1, 20)),
            total(plain->messages().feedbackHistory(plainDemo, 1, 20)) * kCopies);
  EXPECT_EQ(total(large->messages().globalPage(demo, 1, 20)),
            total(plain->messages().globalPage(plainDemo, 1, 20)) * kCopies);
}

TEST(CatalogueCopiesTest, ACopyIsAVideoOfItsOwnThatPlays) {
  const auto large = ServiceCatalogue::demo("http://127.0.0.1:1", 3);
  const ContentLibrary& content = large->content();
  const ContentLibrary::Video* film = content.video(1001);
  const ContentLibrary::Video* series = content.video(1013);
  ASSERT_NE(film, nullptr);
  ASSERT_NE(series, nullptr);
  const ContentLibrary::Video* sequel = content.video(1001 + 2 * catalogue_copies::kIdStep);
  const ContentLibrary::Video* season = content.video(1013 + catalogue_copies::kIdStep);
  ASSERT_NE(sequel, nullptr);
  ASSERT_NE(season, nullptr);
  EXPECT_EQ(text(sequel->record, "vod_name"), text(film->record, "vod_name") + " 3");
  EXPECT_EQ(text(season->record, "vod_name"), text(series->record, "vod_name") + " 第2季");
  EXPECT_LT(text(sequel->record, "updated_at"), text(film->record, "updated_at"))
      << "copies are older than their samples, so the newest listing starts with the samples";

  const Json detail = content.detail(*season);
  EXPECT_EQ(detail["vod_pic"],
            "http://127.0.0.1:1/posters/" + std::to_string(season->id) + ".png");
  const Json& episode = detail["play_sources"][0]["episodes"][0];
  const auto target = content.resolve(text(episode, "url"));
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->vodId, season->id);

  // The same catalogue on every run.
  const auto again = ServiceCatalogue::demo("http://127.0.0.1:1", 3);
  EXPECT_EQ(again->content().detail(*again->content().video(season->id)), detail);
  EXPECT_EQ(again->content().schedule(), content.schedule());
}

}  // namespace
}  // namespace vorn::testing
