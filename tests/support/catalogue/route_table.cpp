#include "support/catalogue/route_table.h"

#include <QUrl>

namespace vorn::testing {

void RouteTable::add(const QByteArray& method, const QString& pattern, Access access,
                     Handler handler) {
  routes_.append(Route{method, pattern, access, std::move(handler)});
}

bool RouteTable::fits(const QString& pattern, const QString& path, QStringList* params) {
  const QStringList expected = pattern.split(QLatin1Char('/'));
  const QStringList actual = path.split(QLatin1Char('/'));
  if (expected.size() != actual.size()) return false;
  QStringList captured;
  for (qsizetype i = 0; i < expected.size(); ++i) {
    const QString& part = expected[i];
    if (part.startsWith(QLatin1Char('{')) && part.endsWith(QLatin1Char('}'))) {
      if (actual[i].isEmpty()) return false;
      // A segment arrives percent-encoded inside a sealed envelope.
      captured.append(QUrl::fromPercentEncoding(actual[i].toUtf8()));
    } else if (part != actual[i]) {
      return false;
    }
  }
  if (params) *params = captured;
  return true;
}

RouteTable::Match RouteTable::match(const QByteArray& method, const QString& path) const {
  Match result;
  for (const Route& route : routes_) {
    QStringList params;
    if (!fits(route.pattern, path, &params)) continue;
    result.pathKnown = true;
    const bool methodFits = route.method == method || (method == "HEAD" && route.method == "GET");
    if (methodFits) {
      result.route = &route;
      result.params = params;
      return result;
    }
  }
  return result;
}

}  // namespace vorn::testing
