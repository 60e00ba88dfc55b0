#include "probe_request.h"

#include <QUrl>
#include "platform/core/json.h"

#include "platform/core/errors.h"
#include "platform/core/json_parse.h"

namespace vorn::probe {

namespace {

bool isMethodName(const QString& method) {
  if (method.isEmpty()) return false;
  for (const QChar character : method) {
    if (!(character >= u'A' && character <= u'Z')) return false;
  }
  return true;
}

QString percentDecoded(QStringView text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

}  // namespace

platform::RequestOptions ProbeRequest::parse(const QString& method, const QString& pathAndQuery,
                                             const std::optional<QString>& jsonBody) {
  platform::RequestOptions options;
  options.method = method.toUpper();
  if (!isMethodName(options.method)) {
    throw platform::InvalidArgumentError(QStringLiteral("METHOD must be a word such as GET: ") +
                                         method);
  }
  if (!pathAndQuery.startsWith(u'/')) {
    throw platform::InvalidArgumentError(QStringLiteral("PATH must begin with \"/\": ") +
                                         pathAndQuery);
  }
  const qsizetype queryStart = pathAndQuery.indexOf(u'?');
  options.path = queryStart < 0 ? pathAndQuery : pathAndQuery.left(queryStart);
  if (queryStart >= 0) options.query = decodeQuery(QStringView(pathAndQuery).mid(queryStart + 1));
  if (jsonBody) {
    std::optional<vorn::Json> body = vorn::tryParseJson(jsonBody->toStdString());
    if (!body) {
      throw platform::InvalidArgumentError(QStringLiteral("JSON-BODY is not JSON: ") + *jsonBody);
    }
    options.body = std::move(*body);
  }
  return options;
}

platform::QueryParameters ProbeRequest::decodeQuery(QStringView query) {
  platform::QueryParameters parameters;
  for (const QStringView pair : query.split(u'&')) {
    if (pair.isEmpty()) continue;
    const qsizetype equals = pair.indexOf(u'=');
    if (equals < 0) {
      parameters.emplace_back(percentDecoded(pair), QString());
    } else {
      parameters.emplace_back(percentDecoded(pair.left(equals)),
                              percentDecoded(pair.mid(equals + 1)));
    }
  }
  return parameters;
}

}  // namespace vorn::probe
