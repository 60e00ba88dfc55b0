#pragma once

#include <QString>
#include "platform/core/json.h"
#include <optional>

namespace vorn {

// The signed-in session an operation started under (its owner). Work that
// carries an owner drops its result or skips its write once that session is
// no longer current.
struct AuthSession {
  QString account;  // "guest", the user id, or "token:" + access-token fingerprint
  QString sessionId;

  // {"account", "sessionId"}: the owner as it travels between windows.
  vorn::Json ownerArguments() const {
    return {{"account", account.toStdString()}, {"sessionId", sessionId.toStdString()}};
  }

  // The per-account preference key: the prefix, "_", and the account
  // percent-encoded as encodeURIComponent does ("token:ab…" becomes
  // "token%3Aab…").
  QString key(const QString& prefix) const;

  // The account of a signed-in state, one rule for memory and store: "guest"
  // when the access token, trimmed, is empty or absent; else the trimmed user
  // id when that is not empty; else "token:" and the fingerprint of the
  // trimmed access token.
  static QString accountOf(const std::optional<QString>& accessToken,
                           const std::optional<QString>& userId);

  bool operator==(const AuthSession&) const = default;
};

}  // namespace vorn
