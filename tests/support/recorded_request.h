#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <utility>

namespace vorn::testing {

// One request as the fake service received it.
struct RecordedRequest {
  QByteArray method;
  QByteArray target;  // the request target as sent: path and query, percent-encoded
  QString path;       // decoded, without the query
  QUrlQuery query;
  QList<std::pair<QByteArray, QByteArray>> headers;  // in arrival order, names as sent
  QByteArray body;

  // The first header of that name (any letter case); empty when absent.
  QByteArray header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
      if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
  }
  bool hasHeader(QByteArrayView name) const {
    for (const auto& header : headers) {
      if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
  }
  QString queryValue(const QString& name) const {
    return query.queryItemValue(name, QUrl::FullyDecoded);
  }
};

}  // namespace vorn::testing
