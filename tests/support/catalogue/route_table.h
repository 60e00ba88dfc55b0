#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "support/catalogue/api_request.h"
#include "support/fake_reply.h"

namespace vorn::testing {

// Who may call an endpoint.
enum class Access {
  open,      // tokens are not looked at (sign-in, refresh, captcha, metadata)
  anyone,    // guests too; a token that comes along must be valid
  signedIn,  // a valid token is required
};

// The endpoints by method and path pattern; "{name}" in a pattern matches
// one path segment, which the request receives percent-decoded in `params`.
class RouteTable {
 public:
  using Handler = std::function<FakeReply(const ApiRequest&)>;

  struct Route {
    QByteArray method;
    QString pattern;
    Access access = Access::anyone;
    Handler handler;
  };

  struct Match {
    const Route* route = nullptr;
    QStringList params;
    bool pathKnown = false;  // some route has this path, maybe for another method
  };

  void add(const QByteArray& method, const QString& pattern, Access access, Handler handler);
  Match match(const QByteArray& method, const QString& path) const;
  const QList<Route>& routes() const { return routes_; }

  // Whether the path fits the pattern; fills the captured values.
  static bool fits(const QString& pattern, const QString& path, QStringList* params = nullptr);

 private:
  QList<Route> routes_;
};

}  // namespace vorn::testing
