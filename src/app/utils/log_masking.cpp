#include "app/utils/log_masking.h"

#include <QRegularExpression>

namespace vorn {

namespace {

// White space as users' texts hold it: ASCII white space plus the Unicode
// spaces (no-break, ideographic, …). PCRE's \s alone is ASCII-only here, and
// its Unicode mode would also make \b treat Chinese letters as word
// characters, so keys right after Chinese text would no longer be whole words.
#define VORN_SPACE_CHARS \
  R"(\s\x{00A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF})"
#define VORN_LINE_BREAKS R"(\r\n\x{2028}\x{2029})"
#define VORN_CREDENTIAL_KEYS                                                                    \
  "(?:authorization|bearer|token|refreshToken|accessToken|refresh_token|access_token|password|" \
  "cookie|set-cookie|session|sign|signature|nonce|ticket|auth|device[_-]?id|"                   \
  "playback[_-]?(?:token|key))"

struct Replacement {
  QRegularExpression pattern;
  QString replacement;
};

QRegularExpression caseless(const char* pattern) {
  QRegularExpression expression(QString::fromUtf8(pattern),
                                QRegularExpression::CaseInsensitiveOption);
  Q_ASSERT(expression.isValid());
  return expression;
}

const QString kRedacted = QStringLiteral("[REDACTED]");

// Each rule is compiled once for the process and used through a copy: a copy
// shares the compiled pattern and may be used on any thread. Not thread_local:
// the Windows build's runtime frees a thread's storage before it destroys the
// thread-local objects in it, so one with a destructor corrupts the heap when a
// worker thread ends.

// The token runs over the characters of Base64 and JWTs. An "=" is taken
// wherever it stands: stopping at one that is not at the end would leave the
// rest of the credential ("Bearer password=hunter2") in the line.
Replacement bearerToken() {
  static const Replacement rule{
      caseless("Bearer[" VORN_SPACE_CHARS "]+[A-Za-z0-9._~+/-][A-Za-z0-9._~+/=-]*"),
      QStringLiteral("Bearer [REDACTED]")};
  return rule;
}

// An optional quote, the key as a whole word, the same quote, ":" or "=",
// then a quoted text or a bare value up to a separator.
Replacement credentialPair() {
  static const Replacement rule{
      caseless(R"((["']?)\b)" VORN_CREDENTIAL_KEYS R"(\b\1)"
               "[" VORN_SPACE_CHARS "]*[:=][" VORN_SPACE_CHARS "]*"
               R"((?:"[^")" VORN_LINE_BREAKS R"(]*"|'[^')" VORN_LINE_BREAKS R"(]*'|)"
               "(?:Bearer[" VORN_SPACE_CHARS "]+)?[^,}\\]&" VORN_SPACE_CHARS "]+)"),
      kRedacted};
  return rule;
}

Replacement credentialQueryParameter() {
  static const Replacement rule{
      caseless("[?&]" VORN_CREDENTIAL_KEYS "=[^&#" VORN_SPACE_CHARS "]+"), kRedacted};
  return rule;
}

Replacement address() {
  static const Replacement rule{caseless("(?:https?|wss?)://[^\"'<>" VORN_SPACE_CHARS "]+"),
                                      QStringLiteral("[REDACTED_URL]")};
  return rule;
}

#undef VORN_SPACE_CHARS
#undef VORN_LINE_BREAKS
#undef VORN_CREDENTIAL_KEYS

void apply(const Replacement& rule, QString& text) {
  // The replacement texts hold no backslash, so they are taken literally.
  text.replace(rule.pattern, rule.replacement);
}

}  // namespace

QString sanitizeForLog(const QString& text) {
  QString masked = text;
  apply(bearerToken(), masked);
  apply(credentialPair(), masked);
  apply(credentialQueryParameter(), masked);
  apply(bearerToken(), masked);
  apply(address(), masked);
  return masked;
}

}  // namespace vorn
