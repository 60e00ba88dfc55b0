#include "app/services/announcement/pc_announcement_service.h"


#include "app/services/update/update_test_support.h"

namespace vorn {
namespace {

const QDateTime kNow = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

TEST(PCAnnouncementConfigTest, FieldsAndDisplayWindow) {
  struct Case {
    const char* name;
    Json maintenance;
    bool active;  // on and inside its window at kNow
    std::function<void(const PCAnnouncementConfig&)> check;
  };
  const auto none = [](const PCAnnouncementConfig&) {};
  const Case cases[] = {
      {"on without bounds", {{"is_maintenance", true}}, true,
       [](const PCAnnouncementConfig& c) {
         EXPECT_EQ(c.title, "系统维护中");
         EXPECT_EQ(c.message, "");
         EXPECT_EQ(c.maintenanceType, "scheduled");
         EXPECT_TRUE(c.allowDismiss);
         EXPECT_FALSE(c.showCountdown);
         EXPECT_EQ(c.buttonText, "我知道了");
       }},
      {"the text true is not on", {{"is_maintenance", "true"}}, false, none},
      {"start in the future",
       {{"is_maintenance", true}, {"start_time", "2025-03-01T12:00:01Z"}}, false, none},
      {"start equal to now", {{"is_maintenance", true}, {"start_time", "2025-03-01T12:00:00Z"}},
       true, none},
      {"end equal to now", {{"is_maintenance", true}, {"end_time", "2025-03-01T20:00:00+08:00"}},
       false, none},
      {"end just after now", {{"is_maintenance", true}, {"end_time", "2025-03-01T12:00:00.001Z"}},
       true, none},
      {"numeric start is no bound", {{"is_maintenance", true}, {"start_time", 4102444800}}, true,
       [](const PCAnnouncementConfig& c) { EXPECT_FALSE(c.startTime.has_value()); }},
      {"unparsable end is no bound", {{"is_maintenance", true}, {"end_time", "soon"}}, true, none},
      {"texts",
       {{"is_maintenance", true},
        {"title", "  "},
        {"button_text", nullptr},
        {"message", 5},
        {"maintenance_type", ""},
        {"affected_features", {"播放", 2, true}},
        {"allow_dismiss", false},
        {"show_countdown", "true"}},
       true,
       [](const PCAnnouncementConfig& c) {
         EXPECT_EQ(c.title, "  ");
         EXPECT_EQ(c.buttonText, "我知道了");
         EXPECT_EQ(c.message, "5");
         EXPECT_EQ(c.maintenanceType, "scheduled");
         EXPECT_EQ(c.affectedFeatures, QStringList({"播放", "2", "true"}));
         EXPECT_FALSE(c.allowDismiss);
         EXPECT_FALSE(c.showCountdown);
       }},
      {"empty title", {{"is_maintenance", true}, {"title", ""}}, true,
       [](const PCAnnouncementConfig& c) { EXPECT_EQ(c.title, "系统维护中"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PCAnnouncementConfig config = PCAnnouncementConfig::fromJson(c.maintenance);
    EXPECT_EQ(config.isMaintenance && config.isInDisplayWindow(kNow), c.active);
    c.check(config);
  }
}

class PCAnnouncementServiceTest : public testing::MetaDocumentFixture {};

TEST_F(PCAnnouncementServiceTest, FetchesTheActiveAnnouncementOnly) {
  const PCAnnouncementService announcements(*meta, [] { return kNow; });
  Json document = Json::object();
  document["maintenance"] = {{"is_maintenance", true}, {"title", "升级"}, {"end_time", "2025-03-02T00:00:00Z"}};
  serveDocument(document, true);
  const auto active = testing::expectValue(announcements.fetchActive());
  ASSERT_TRUE(active.has_value());
  EXPECT_EQ(active->title, "升级");

  document["maintenance"]["end_time"] = "2025-03-01T12:00:00Z";
  serveDocument(document, false);
  EXPECT_FALSE(testing::expectValue(announcements.fetchActive()).has_value());

  service.setReply("GET", "/api/pc/meta", testing::FakeReply::dropped());
  EXPECT_FALSE(testing::expectValue(announcements.fetchActive()).has_value());
}

TEST_F(PCAnnouncementServiceTest, TheGeneralReaderKeepsASealedPayloadWithoutText) {
  Json reply = {{"code", 0}, {"data", {{"encrypted", true}, {"description", "关于"}}}};
  service.setReply("GET", "/api/pc/meta", testing::FakeReply::json(reply));
  const auto document = testing::expectValue(meta->fetch());
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ(document->value("description", ""), "关于");
}

}  // namespace
}  // namespace vorn
