#pragma once

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <functional>
#include <optional>

#include "app/models/pc_announcement_config.h"

namespace vorn {

class PCAppMetaService;

// The service's maintenance announcement while it is switched on and its time window is open.
class PCAnnouncementService {
 public:
  using Clock = std::function<QDateTime()>;

  // `meta` must outlive the service.
  explicit PCAnnouncementService(const PCAppMetaService& meta,
                                 Clock now = &QDateTime::currentDateTime);

  // The active announcement, or none; never fails.
  QCoro::Task<std::optional<PCAnnouncementConfig>> fetchActive() const;

 private:
  const PCAppMetaService& meta_;
  Clock now_;
};

}  // namespace vorn
