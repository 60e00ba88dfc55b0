#include "app/services/feedback/feedback_device_record.h"

#include <QDateTime>

#include "app/config/build_settings.h"
#include "app/services/api/api_service.h"
#include "platform/async/worker.h"
#include "platform/core/json.h"
#include "platform/system/operating_system.h"

namespace vorn {

namespace {

Json environmentValue(const QProcessEnvironment& environment, const char* name) {
  const QString key = QString::fromLatin1(name);
  if (!environment.contains(key)) return nullptr;
  return environment.value(key).toStdString();
}

QString collectedAtText(std::chrono::system_clock::time_point now) {
  const qint64 ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)
      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

Json detailValue(const platform::SystemDetailValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::get<std::int64_t>(value);
}

}  // namespace

FeedbackDeviceSources FeedbackDeviceSources::current(const QString& appName) {
  const platform::OperatingSystem system = platform::OperatingSystem::current();
  FeedbackDeviceSources sources;
  sources.appName = appName;
  sources.versionName = BuildSettings::versionName();
  sources.buildNumber = BuildSettings::versionCode();
  sources.packageName = ApiService::kAppPackage;
  sources.platformName = system.name;
  sources.osVersion = system.version;
  sources.environment = QProcessEnvironment::systemEnvironment();
  sources.clock = [] { return std::chrono::system_clock::now(); };
  sources.details = platform::currentSystemDetails();
  return sources;
}

Json feedbackDeviceBase(const FeedbackDeviceSources& sources,
                        std::chrono::system_clock::time_point now) {
  Json record = Json::object();
  record["client"] = "desktop";
  record["device_type"] = "pc";
  record["platform"] = sources.platformName.toStdString();
  record["os_version"] = sources.osVersion.toStdString();
  record["architecture"] = environmentValue(sources.environment, "PROCESSOR_ARCHITECTURE");
  record["processor"] = environmentValue(sources.environment, "PROCESSOR_IDENTIFIER");
  record["environment_cpu_count"] = environmentValue(sources.environment, "NUMBER_OF_PROCESSORS");
  record["collected_at"] = collectedAtText(now).toStdString();
  record["app_name"] = sources.appName.toStdString();
  record["app_version"] = sources.versionName.toStdString();
  record["app_build"] = sources.buildNumber.toStdString();
  record["package_name"] = sources.packageName.toStdString();
  return record;
}

void addFeedbackDeviceDetails(Json& record, const std::optional<platform::SystemDetailList>& details,
                              const QString& basicDeviceModel) {
  if (!details) {
    record["device_model"] = basicDeviceModel.toStdString();
    record["device_info_status"] = "basic";
    return;
  }
  for (const auto& [key, value] : *details) record[key] = detailValue(value);
}

QCoro::Task<Json> feedbackDeviceRecord(FeedbackDeviceSources sources) {
  const auto now = sources.clock ? sources.clock() : std::chrono::system_clock::now();
  Json record = feedbackDeviceBase(sources, now);
  std::optional<platform::SystemDetailList> details;
  QString basicModel = QStringLiteral("PC");
  if (sources.details) {
    basicModel = sources.details->basicDeviceModel();
    std::shared_ptr<const platform::SystemDetails> reader = sources.details;
    auto readDetails = [reader]() -> std::optional<platform::SystemDetailList> {
      try {
        return reader->read();
      } catch (...) {
        return std::nullopt;
      }
    };
    try {
      auto reading = platform::runOnWorker(std::move(readDetails));
      details = co_await std::move(reading);
    } catch (...) {
      details.reset();
    }
  }
  addFeedbackDeviceDetails(record, details, basicModel);
  co_return record;
}

}  // namespace vorn
