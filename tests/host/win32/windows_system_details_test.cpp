// The device record's Windows facts, read from Wine's registry and system.
#include "platform/system/windows_system_details.h"

#include <gtest/gtest.h>

namespace vorn::platform {
namespace {

TEST(WindowsSystemDetailsTest, ProductNameSaysElevenAboveBuild21999) {
  struct Case {
    const char* name;
    std::int64_t build;
    const char* expected;
  };
  const Case cases[] = {
      {"Windows 10 Pro", 19045, "Windows 10 Pro"},
      {"Windows 10 Pro", 21999, "Windows 10 Pro"},
      {"Windows 10 Pro", 22000, "Windows 11 Pro"},
      {"Windows 10 Pro 10", 22631, "Windows 11 Pro 11"},
      {"Windows 7", 22631, "Windows 7"},
      {"", 22631, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowsDeviceModel(c.name, c.build), c.expected) << c.name << " " << c.build;
  }
}

TEST(WindowsSystemDetailsTest, InstallDateIsUtcIsoText) {
  EXPECT_EQ(windowsInstallDateText(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(windowsInstallDateText(1700000000), "2023-11-14T22:13:20.000Z");
  EXPECT_EQ(windowsInstallDateText(951782400), "2000-02-29T00:00:00.000Z");
}

TEST(WindowsSystemDetailsTest, TheRecordReadsInItsFieldOrder) {
  const auto details = readWindowsDetails();
  ASSERT_TRUE(details.has_value());
  const std::vector<std::string> expectedKeys = {
      "device_model", "computer_name", "cpu_cores", "memory_mb", "windows_major_version",
      "windows_minor_version", "windows_build_number", "windows_display_version",
      "windows_edition", "windows_release_id", "windows_service_pack",
      "windows_service_pack_major", "windows_service_pack_minor", "windows_platform_id",
      "windows_product_type", "windows_build_lab", "windows_build_lab_ex",
      "windows_install_date"};
  std::vector<std::string> keys;
  for (const auto& [key, value] : *details) keys.push_back(key);
  EXPECT_EQ(keys, expectedKeys);
  EXPECT_FALSE(std::get<std::string>((*details)[1].second).empty());
  EXPECT_GT(std::get<std::int64_t>((*details)[2].second), 0);
  EXPECT_GT(std::get<std::int64_t>((*details)[3].second), 0);
  EXPECT_GE(std::get<std::int64_t>((*details)[4].second), 6);
}

}  // namespace
}  // namespace vorn::platform
