#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <utility>

#include "app/services/session/auth_session.h"
#include "platform/core/json_fwd.h"

namespace vorn {

// How the player window hands its history changes to the main window, which
// applies them for the session that sent them: the local history, and the
// items waiting for upload, whose list only the main window writes.
class HistoryRelay {
 public:
  virtual ~HistoryRelay() = default;

  virtual QCoro::Task<void> pushHistoryItem(vorn::Json item, AuthSession owner) = 0;
  virtual QCoro::Task<void> removeHistoryItem(QString videoId, AuthSession owner) = 0;
  virtual QCoro::Task<void> clearHistory(AuthSession owner) = 0;
  // Puts an upload item at the front of the owner's pending list; gives
  // whether the main window took it.
  virtual QCoro::Task<bool> pushHistoryUploadItem(vorn::Json item, AuthSession owner) = 0;
  // Starts the main window's upload of the owner's pending list; does not
  // wait for it.
  virtual QCoro::Task<void> requestHistoryUpload(AuthSession owner) = 0;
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
  QCoro::Task<bool> pushHistoryUploadItem(vorn::Json item, AuthSession owner) override {
    return service_.pushHistoryUploadItem(std::move(item), std::move(owner));
  }
  QCoro::Task<void> requestHistoryUpload(AuthSession owner) override {
    return service_.requestHistoryUpload(std::move(owner));
  }

 private:
  Service& service_;
};

}  // namespace vorn
