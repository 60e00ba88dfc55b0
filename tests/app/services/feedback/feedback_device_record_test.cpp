// The feedback device record: its common fields, then the machine's details
// or the basic marker.
#include "app/services/feedback/feedback_device_record.h"

#include <gtest/gtest.h>

#include "platform/core/json.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

class FixedSystemDetails final : public platform::SystemDetails {
 public:
  explicit FixedSystemDetails(std::optional<platform::SystemDetailList> details)
      : details_(std::move(details)) {}
  std::optional<platform::SystemDetailList> read() const override {
    if (throws_) throw std::runtime_error("no access");
    return details_;
  }
  QString basicDeviceModel() const override { return QStringLiteral("Linux PC"); }
  bool throws_ = false;

 private:
  std::optional<platform::SystemDetailList> details_;
};

FeedbackDeviceSources fixedSources(std::shared_ptr<const platform::SystemDetails> details) {
  FeedbackDeviceSources sources;
  sources.appName = QStringLiteral("澜屿视频");
  sources.versionName = QStringLiteral("0.0.8");
  sources.buildNumber = QStringLiteral("8");
  sources.packageName = QStringLiteral("com.kelvarix.desktop");
  sources.platformName = QStringLiteral("linux");
  sources.osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm); 6.1.0");
  sources.environment.insert(QStringLiteral("NUMBER_OF_PROCESSORS"), QStringLiteral("8"));
  sources.clock = [] {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'042));
  };
  sources.details = std::move(details);
  return sources;
}

std::vector<std::string> keysOf(const Json& record) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  return keys;
}

TEST(FeedbackDeviceRecordTest, CommonFieldsThenTheDetailsInOrder) {
  auto details = std::make_shared<FixedSystemDetails>(platform::SystemDetailList{
      {"device_model", std::string("ThinkStation P3")}, {"cpu_cores", std::int64_t{4}}});
  const Json record = testing::expectValue(feedbackDeviceRecord(fixedSources(details)));
  const std::vector<std::string> expectedKeys = {
      "client",        "device_type",  "platform",    "os_version",   "architecture",
      "processor",     "environment_cpu_count",       "collected_at", "app_name",
      "app_version",   "app_build",    "package_name", "device_model", "cpu_cores"};
  EXPECT_EQ(keysOf(record), expectedKeys);
  EXPECT_EQ(record["client"], "desktop");
  EXPECT_EQ(record["device_type"], "pc");
  EXPECT_EQ(record["platform"], "linux");
  EXPECT_TRUE(record["architecture"].is_null());
  EXPECT_TRUE(record["processor"].is_null());
  EXPECT_EQ(record["environment_cpu_count"], "8");
  EXPECT_EQ(record["collected_at"], "2023-11-14T22:13:20.042Z");
  EXPECT_EQ(record["app_version"], "0.0.8");
  EXPECT_EQ(record["app_build"], "8");
  EXPECT_EQ(record["cpu_cores"], 4);
  EXPECT_TRUE(record["cpu_cores"].is_number_integer());
  EXPECT_FALSE(record.contains("device_info_status"));
}

TEST(FeedbackDeviceRecordTest, UnreadableDetailsLeaveTheBasicMarker) {
  auto missing = std::make_shared<FixedSystemDetails>(std::nullopt);
  auto failing = std::make_shared<FixedSystemDetails>(platform::SystemDetailList{});
  failing->throws_ = true;
  for (const auto& details : {missing, failing}) {
    const Json record = testing::expectValue(feedbackDeviceRecord(fixedSources(details)));
    EXPECT_EQ(record["device_model"], "Linux PC");
    EXPECT_EQ(record["device_info_status"], "basic");
    EXPECT_EQ(keysOf(record).back(), "device_info_status");
  }
}

TEST(FeedbackDeviceRecordTest, ThisBuildReportsItsOwnTarget) {
  const FeedbackDeviceSources sources = FeedbackDeviceSources::current(QStringLiteral("澜屿视频"));
#if defined(Q_OS_LINUX)
  EXPECT_EQ(sources.platformName, QStringLiteral("linux"));
#endif
  EXPECT_EQ(sources.versionName, QStringLiteral("0.0.8"));
  EXPECT_EQ(sources.buildNumber, QStringLiteral("8"));
  EXPECT_EQ(sources.packageName, QStringLiteral("com.kelvarix.desktop"));
}

}  // namespace
}  // namespace vorn
