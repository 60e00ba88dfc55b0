#pragma once

#include <QtGlobal>

// The most body bytes the shared client takes of a reply, by kind of reply. A reply past its
// limit is refused while it arrives (platform::ResponseTooLargeError), so a server that sends
// without end costs one limit of memory, not what it manages to send within the time-out.
namespace vorn::api_reply_limits {

// Any JSON reply, plain or sealed: the largest real ones (the home document, a live catalogue,
// a page of history) stay well under 1 MiB, and a sealed reply adds a third for its Base64.
inline constexpr qint64 kJsonBytes = 8LL * 1024 * 1024;
// The key exchange's answer: a status, a message and the sealed session keys, under 1 KiB.
inline constexpr qint64 kKeyExchangeBytes = 64LL * 1024;

}  // namespace vorn::api_reply_limits
