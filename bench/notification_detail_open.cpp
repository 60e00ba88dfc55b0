// The message centre's detail page opening on a message of 50,000
// characters (mixed CJK and Latin words, or Latin letters with no place to
// break a line, alone or between words) against one of a few words:
// milliseconds from creating the page to its first painted frame at the main
// window's minimum size.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/controllers/notification_controller.h"
#include "app/features/messages/notification_detail_screen.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/notifications/notification_service.h"
#include "app/services/notifications/notification_ws_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/services/session/key_file_token_protector.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "platform/core/json.h"
#include "platform/folders/standard_folders.h"
#include "platform/http/http_client.h"

namespace {

using namespace vorn;

QString benchMixedText(int length) {
  static const QString words =
      QStringLiteral("长街灯火 Lighthouse 雾港来信 preview 星港救援队 rescue ");
  QString text;
  text.reserve(length);
  while (text.size() < length) text += words;
  text.truncate(length);
  return text;
}

// What the page is built over: a window's session and notification services,
// none of them started (a system message asks nothing of them).
struct BenchPageServices {
  QTemporaryDir folder;
  platform::StandardFolders folders = platform::StandardFolders::under(folder.path());
  DiagnosticLogService log{folders};
  KeyFileTokenProtector protector{KeyFileTokenProtector::keyPath(folders)};
  DesktopPreferences preferences{DesktopPreferences::storePath(folders), log};
  AuthService auth{preferences, protector, log, folders.applicationSupport, std::nullopt};
  platform::HttpClient client;
  NotificationService notifications{client};
  NotificationWsService socket{
      NotificationWsService::Dependencies{&auth, &client, [] { return QString(); }, {}}};
  NotificationController controller{auth, notifications, socket};
  ThemeController theme;

  NotificationDetailServices page() {
    return NotificationDetailServices{auth, controller, theme, {},
                                      {},   {},         {},    platform::UrlOpener()};
  }
};

NotificationModel benchMessage(const QString& content) {
  return NotificationModel::fromJson(Json{{"id", "bench"},
                                          {"type", "system"},
                                          {"title", "系统维护通知"},
                                          {"content", content.toStdString()},
                                          {"created_at", "2026-01-01T08:00:00Z"}});
}

// Milliseconds from creating the page to its first painted frame.
double openUntilPainted(BenchPageServices& services, const NotificationModel& message) {
  QElapsedTimer timer;
  timer.start();
  NotificationDetailScreen page(services.page(), message, {}, {}, {});
  page.resize(metrics::kMainWindowMinimumWidth, metrics::kMainWindowMinimumHeight);
  page.show();
  QCoreApplication::processEvents();
  page.grab();
  return timer.nsecsElapsed() / 1e6;
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_NotificationDetailOpen(benchmark::State& state, QString content) {
  BenchPageServices services;
  const NotificationModel message = benchMessage(content);
  std::vector<double> opened;
  for (auto _ : state) opened.push_back(openUntilPainted(services, message));
  state.counters["median_ms"] = medianOf(opened);
  state.counters["slowest_ms"] = *std::max_element(opened.begin(), opened.end());
}
BENCHMARK_CAPTURE(BM_NotificationDetailOpen, short_message, QStringLiteral("服务器将于今晚维护。"))
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NotificationDetailOpen, mixed_50000, benchMixedText(50'000))
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NotificationDetailOpen, unbroken_50000, QString(50'000, QLatin1Char('W')))
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NotificationDetailOpen, words_around_unbroken_50000,
                  benchMixedText(2'000) + QString(50'000, QLatin1Char('W')) + benchMixedText(2'000))
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
