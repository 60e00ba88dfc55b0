#include "app/features/account/profile_rules.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include "app/services/session/auth_service.h"
#include "app/utils/json_text.h"
#include "app/utils/log_masking.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/http/http_error.h"

namespace vorn::profile_rules {

QString avatarLetter(const QString& displayName) {
  const QString name = displayName.trimmed();
  if (name.isEmpty()) return QStringLiteral("U");
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
  const qsizetype end = finder.toNextBoundary();
  return name.left(end > 0 ? end : name.size()).toUpper();
}

bool vipFlagOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer()) return value.get<long long>() == 1;
  if (value.is_number_unsigned()) return value.get<unsigned long long>() == 1;
  const std::optional<QString> text = jsonTextForm(value);
  return text && text->toLower() == QStringLiteral("true");
}

std::optional<QDateTime> vipExpireDate(const QString& storedText) {
  const QString text = storedText.trimmed();
  if (text.isEmpty()) return std::nullopt;
  const auto instant = AuthService::parseExpiry(text);
  if (!instant) return std::nullopt;
  const qint64 ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(instant->time_since_epoch()).count();
  const QDateTime date = QDateTime::fromMSecsSinceEpoch(ms);
  if (!date.isValid()) return std::nullopt;
  return date.toLocalTime();
}

QString localDateText(const QDateTime& date) {
  const QDate day = date.toLocalTime().date();
  return QStringLiteral("%1-%2-%3")
      .arg(day.year())
      .arg(day.month(), 2, 10, QLatin1Char('0'))
      .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString firstCodePoints(const QString& text, int count) {
  qsizetype index = 0;
  for (int taken = 0; taken < count && index < text.size(); ++taken) {
    index += (text.at(index).isHighSurrogate() && index + 1 < text.size() &&
              text.at(index + 1).isLowSurrogate())
                 ? 2
                 : 1;
  }
  return text.left(index);
}

int codePointCount(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

bool isValidFeedbackEmail(const QString& text) {
  static const QRegularExpression pattern(
      QStringLiteral(R"(^[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)*@[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)+$)"));
  return pattern.match(text).hasMatch();
}

QString replyMessage(const Json& body, const QString& fallback) {
  if (!body.is_object()) return fallback;
  for (const char* key : {"msg", "message"}) {
    const auto found = body.find(key);
    if (found == body.end()) continue;
    const std::optional<QString> text = jsonTextForm(*found);
    if (text && !text->isEmpty()) return *text;
  }
  return fallback;
}

bool isAcceptedReply(const platform::HttpResponse& reply) {
  if (reply.statusCode != 200 || !reply.data.is_object()) return false;
  const auto code = reply.data.find("code");
  return code != reply.data.end() && code->is_number() && code->get<double>() == 0;
}

QString shownFailureText(const QString& text) {
  QString shown = text;
  const qsizetype at = shown.indexOf(QStringLiteral("Exception: "));
  if (at >= 0) shown.remove(at, 11);
  return sanitizeForLog(shown);
}

QString feedbackFailureMessage(const std::exception_ptr& failure) {
  if (!failure) return QStringLiteral("反馈提交失败");
  try {
    std::rethrow_exception(failure);
  } catch (const platform::HttpError& error) {
    const int status = error.response() ? error.response()->statusCode : 0;
    switch (status) {
      case 401: return QStringLiteral("请先登录后再提交反馈");
      case 422: return QStringLiteral("提交的信息有误，请检查后重试");
      case 429: return QStringLiteral("提交频率过高，请稍后再试");
      case 500: return QStringLiteral("服务器内部错误，请稍后再试");
      default: return QStringLiteral("反馈提交失败，请稍后重试");
    }
  } catch (...) {
    return shownFailureText(platform::errorText(failure));
  }
}

QString securityFailureMessage(const std::exception_ptr& failure) {
  return shownFailureText(platform::errorText(failure));
}

}  // namespace vorn::profile_rules
