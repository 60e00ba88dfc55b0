#pragma once

#include <QString>

namespace vorn {

// What the client sends in a key exchange: `d`, the wrapped payload
// (RSA part "|" AES part), and `t`, the temp key's Base64 under which the
// service seals its answer. `t` never leaves the client.
struct ExchangePayload {
  QString d;
  QString t;
};

}  // namespace vorn
