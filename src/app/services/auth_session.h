#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace vorn {

// The signed-in session an operation started under (its owner). Work that
// carries an owner drops its result or skips its write once that session is
// no longer current.
struct AuthSession {
  QString account;  // "guest", the user id, or "token:" + access-token fingerprint
  QString sessionId;

  // {"account", "sessionId"}: the owner as it travels between windows.
  nlohmann::ordered_json ownerArguments() const {
    return {{"account", account.toStdString()}, {"sessionId", sessionId.toStdString()}};
  }

  bool operator==(const AuthSession&) const = default;
};

}  // namespace vorn
