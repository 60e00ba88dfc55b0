#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <utility>

#include "app/services/session/auth_session.h"
#include "platform/core/json_fwd.h"

namespace vorn {

// How the player window hands its history changes to the main window, which
// applies them for the session that sent them.
class HistoryRelay {
 public:
  virtual ~HistoryRelay() = default;

  virtual QCoro::Task<void> pushHistoryItem(vorn::Json item, AuthSession owner) = 0;
  virtual QCoro::Task<void> removeHistoryItem(QString videoId, AuthSession owner) = 0;
  virtual QCoro::Task<void> clearHistory(AuthSession owner) = 0;
};

// Adapts any object with the relay's methods under the same names (the
// player-window service). The service must outlive the adapter.
template <class Service>
class ForwardingHistoryRelay final : public HistoryRelay {
 public:
  explicit ForwardingHistoryRelay(Service& service) : service_(service) {}

  QCoro::Task<void> pushHistoryItem(vorn::Json item, AuthSession owner) override {
    return service_.pushHistoryItem(std::move(item), std::move(owner));
  }
  QCoro::Task<void> removeHistoryItem(QString videoId, AuthSession owner) override {
    return service_.removeHistoryItem(std::move(videoId), std::move(owner));
  }
  QCoro::Task<void> clearHistory(AuthSession owner) override {
    return service_.clearHistory(std::move(owner));
  }

 private:
  Service& service_;
};

}  // namespace vorn
