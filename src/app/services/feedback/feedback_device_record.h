#pragma once

#include <qcoro/qcorotask.h>

#include <QProcessEnvironment>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/json_fwd.h"
#include "platform/system/system_details.h"

namespace vorn {

// Where the feedback device record's values come from.
struct FeedbackDeviceSources {
  QString appName;
  QString versionName;
  QString buildNumber;
  QString packageName;
  // "windows", "linux", … of the build target.
  QString platformName;
  QString osVersion;
  QProcessEnvironment environment;
  std::function<std::chrono::system_clock::time_point()> clock;
  std::shared_ptr<const platform::SystemDetails> details;

  // This program on this machine; `appName` is the product name.
  static FeedbackDeviceSources current(const QString& appName);
};

// The record's common fields in order, from "client" to "package_name";
// "collected_at" is the time in UTC to the millisecond with "Z".
vorn::Json feedbackDeviceBase(const FeedbackDeviceSources& sources,
                              std::chrono::system_clock::time_point now);

// Adds the machine's details to the base, or, without them, "device_model"
// as the basic model and "device_info_status" "basic".
void addFeedbackDeviceDetails(vorn::Json& record,
                              const std::optional<platform::SystemDetailList>& details,
                              const QString& basicDeviceModel);

// The whole record; the details are read on a worker. Never fails.
QCoro::Task<vorn::Json> feedbackDeviceRecord(FeedbackDeviceSources sources);

}  // namespace vorn
