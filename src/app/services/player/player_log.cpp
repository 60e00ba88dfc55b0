#include "app/services/player/player_log.h"

#include "app/services/log/diagnostic_log_service.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"

namespace vorn {

PlayerLog::PlayerLog(DiagnosticLogService* log) : log_(log) {}

PlayerLog::~PlayerLog() = default;

QCoro::Task<void> PlayerLog::write(DiagnosticLevel level, QString message, LogFields fields,
                                   std::exception_ptr error) {
  if (log_ == nullptr) co_return;
  switch (level) {
    case DiagnosticLevel::info: {
      QCoro::Task<void> written = log_->info(std::move(message), std::move(fields));
      co_await std::move(written);
      break;
    }
    case DiagnosticLevel::warning: {
      QCoro::Task<void> written = log_->warning(std::move(message), std::move(fields));
      co_await std::move(written);
      break;
    }
    case DiagnosticLevel::error: {
      QCoro::Task<void> written =
          log_->error(std::move(message), std::move(error), std::nullopt, std::move(fields));
      co_await std::move(written);
      break;
    }
  }
}

void PlayerLog::post(DiagnosticLevel level, const QString& message, LogFields fields,
                     std::exception_ptr error) {
  QCoro::Task<void> written = write(level, message, std::move(fields), std::move(error));
  platform::fireAndForget(std::move(written), QStringLiteral("player log"),
                          [](std::exception_ptr) {});
}

}  // namespace vorn
