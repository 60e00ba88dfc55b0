#include "app/services/log/diagnostic_log_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/services/log/local_time.h"
#include "platform/core/errors.h"

namespace vorn {
namespace {

using testing::localTime;

std::string line(std::chrono::system_clock::time_point time, const DiagnosticEntry& entry) {
  return formatDiagnosticLine(time, entry).toStdString();
}

TEST(DiagnosticLogLineTest, TimeHasMillisecondsAndMicrosecondsOnlyWhenNotZero) {
  EXPECT_EQ(formatLocalTimestamp(localTime(2024, 5, 2, 9, 8, 7, 6)),
            QStringLiteral("2024-05-02T09:08:07.006"));
  EXPECT_EQ(formatLocalTimestamp(localTime(2024, 5, 2, 9, 8, 7, 6, 5)),
            QStringLiteral("2024-05-02T09:08:07.006005"));
  EXPECT_EQ(formatLocalTimestamp(localTime(2024, 12, 31, 23, 59, 59, 999, 999)),
            QStringLiteral("2024-12-31T23:59:59.999999"));
  EXPECT_EQ(formatLocalDate(localTime(2024, 1, 3, 0, 0, 0)), QStringLiteral("2024-01-03"));
}

TEST(DiagnosticLogLineTest, PutsThePiecesInTheirPlaces) {
  const auto time = localTime(2024, 5, 2, 10, 11, 12, 345);
  struct Case {
    DiagnosticEntry entry;
    std::string expected;
  };
  const Case cases[] = {
      {{DiagnosticLevel::info, QStringLiteral("应用启动"), {}, {}, {}},
       "2024-05-02T10:11:12.345 [INFO] 应用启动\n"},
      // An empty map counts as no fields; JSON keeps member order and non-ASCII text.
      {{DiagnosticLevel::warning, QStringLiteral("slow"), LogFields::object(), {}, {}},
       "2024-05-02T10:11:12.345 [WARN] slow\n"},
      {{DiagnosticLevel::info,
        QStringLiteral("启动阶段：主窗口"),
        LogFields{{"stage", "main"}, {"windowId", 1}, {"阶段", 1.5}, {"ok", true}},
        {},
        {}},
       "2024-05-02T10:11:12.345 [INFO] 启动阶段：主窗口 | "
       R"({"stage":"main","windowId":1,"阶段":1.5,"ok":true})"
       "\n"},
      {{DiagnosticLevel::error, QStringLiteral("sync failed"), LogFields{{"account", "guest"}},
        QStringLiteral("timed out"), QStringLiteral("#0 run\n#1 main")},
       "2024-05-02T10:11:12.345 [ERROR] sync failed | {\"account\":\"guest\"} | error=timed out\n"
       "#0 run\n#1 main\n"},
      // Error and trace without fields; an empty trace still gets its line.
      {{DiagnosticLevel::error, QStringLiteral("x"), {}, QString(), QString()},
       "2024-05-02T10:11:12.345 [ERROR] x | error=\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(line(time, c.entry), c.expected);
}

TEST(DiagnosticLogLineTest, MasksEachPieceButNotTheTimeOrLevel) {
  const DiagnosticEntry entry{
      DiagnosticLevel::error, QStringLiteral("GET https://api.test/v?token=t1 failed"),
      LogFields{{"accessToken", "a.b.c"}, {"sessionId", "s1"}},
      QStringLiteral("401 for Bearer abc.def"), QStringLiteral("at wss://api.test/ws")};
  EXPECT_EQ(line(localTime(2024, 5, 2, 10, 11, 12, 345, 1), entry),
            "2024-05-02T10:11:12.345001 [ERROR] GET [REDACTED_URL] failed | "
            R"({[REDACTED],"sessionId":"s1"})"
            " | error=401 for Bearer [REDACTED]\nat [REDACTED_URL]\n");
}

TEST(DiagnosticLogLineTest, FieldsThatAreNotJsonFailTheLine) {
  const auto time = localTime(2024, 5, 2, 10, 11, 12);
  const LogFields notFinite{{"ratio", std::numeric_limits<double>::quiet_NaN()}};
  const LogFields nestedInfinity{{"list", {1, std::numeric_limits<double>::infinity()}}};
  const LogFields badText{{"name", std::string("\xff\xfe")}};
  for (const auto& fields : {notFinite, nestedInfinity, badText}) {
    EXPECT_THROW(formatDiagnosticLine(time, {DiagnosticLevel::info, "x", fields, {}, {}}),
                 platform::FormatError);
  }
}

}  // namespace
}  // namespace vorn
