#pragma once

#include <QMap>
#include <QString>

namespace vorn::platform {

// One media to open: its address and the HTTP header fields sent with every
// request for it.
struct Media {
  QString address;
  QMap<QString, QString> headers;
};

}  // namespace vorn::platform
