#pragma once

#include <QString>

namespace vorn {

// The session keys as two standard Base64 texts with padding (44 characters
// for 32 bytes). A sealed request remembers the snapshot it was sealed with.
struct SessionKeySnapshot {
  QString aesKey;
  QString hmacKey;

  bool operator==(const SessionKeySnapshot&) const = default;
};

}  // namespace vorn
