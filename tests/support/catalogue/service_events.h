#pragma once

#include <QString>
#include <functional>
#include "platform/core/json.h"
#include <utility>

namespace vorn::testing {

// What the service would announce to a signed-in user's notification socket
// ("watch_history_changed", "favorites_changed", "statistics_changed",
// "unread_count", "feedback_reply", "comment_reply"). A socket peer listens here.
class ServiceEvents {
 public:
  using Listener =
      std::function<void(qint64 userId, const QString& type, const vorn::Json& data)>;

  void setListener(Listener listener) { listener_ = std::move(listener); }
  void publish(qint64 userId, const QString& type,
               const vorn::Json& data = vorn::Json::object()) const {
    if (listener_) listener_(userId, type, data);
  }

 private:
  Listener listener_;
};

}  // namespace vorn::testing
