#include "app/services/announcement/pc_announcement_service.h"

#include "app/services/update/pc_app_meta_service.h"
#include "platform/core/json.h"

namespace vorn {

PCAnnouncementService::PCAnnouncementService(const PCAppMetaService& meta, Clock now)
    : meta_(meta), now_(std::move(now)) {}

QCoro::Task<std::optional<PCAnnouncementConfig>> PCAnnouncementService::fetchActive() const {
  // The clock is copied first: the service may be gone once the document arrives.
  const Clock now = now_;
  try {
    const auto document = co_await meta_.fetch();
    if (!document) co_return std::nullopt;
    const auto maintenance = PCAppMetaService::map(document->value("maintenance", Json()));
    if (!maintenance) co_return std::nullopt;
    PCAnnouncementConfig config = PCAnnouncementConfig::fromJson(*maintenance);
    if (config.isMaintenance && config.isInDisplayWindow(now())) co_return config;
  } catch (...) {
  }
  co_return std::nullopt;
}

}  // namespace vorn
