#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace vorn {

// The kind of failure a screen reports; it picks the support code and the
// default text shown to the user.
enum class SafeErrorKind {
  network,
  authentication,
  validation,
  server,
  playback,
  configuration,
  unknown,
};

// "SafeErrorKind." and the value's name, e.g. "SafeErrorKind.network".
QString toString(SafeErrorKind kind);

// The support code of a kind, e.g. "NET-001".
QString safeErrorKindCode(SafeErrorKind kind);

// The text shown for a kind when the error's own text is not meant for users.
QString safeErrorKindDefaultMessage(SafeErrorKind kind);

// What a screen may show for an error.
struct SafeError {
  QString message;
  QString code;

  // The message followed by the code in full-width parentheses: "…（NET-001）".
  QString displayMessage() const;
};

// Turns any error into a text a screen may show. The error's text (see
// platform::errorText), trimmed, is kept only when it is one of the texts
// written for users; otherwise the message is `fallbackMessage` when given,
// else the kind's default text. The code is always the kind's. Never fails;
// an empty exception_ptr counts as an error without text.
SafeError resolveSafeError(const std::exception_ptr& error, SafeErrorKind kind,
                           const std::optional<QString>& fallbackMessage = std::nullopt);
SafeError resolveSafeError(const std::exception& error, SafeErrorKind kind,
                           const std::optional<QString>& fallbackMessage = std::nullopt);

// resolveSafeError(...).displayMessage().
QString safeErrorMessage(const std::exception_ptr& error, SafeErrorKind kind,
                         const std::optional<QString>& fallbackMessage = std::nullopt);
QString safeErrorMessage(const std::exception& error, SafeErrorKind kind,
                         const std::optional<QString>& fallbackMessage = std::nullopt);

// The kind's code; the error does not change it.
QString safeErrorCode(const std::exception_ptr& error, SafeErrorKind kind);
QString safeErrorCode(const std::exception& error, SafeErrorKind kind);

}  // namespace vorn
