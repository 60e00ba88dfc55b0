#pragma once

#include <QByteArray>
#include <QString>

#include "support/fake_reply.h"
#include "support/recorded_request.h"

namespace vorn::testing {

// A file as a reply, honouring a single byte range ("Range: bytes=a-b",
// "bytes=a-", "bytes=-n") with 206; a range past the end gives 416; no range
// (or several) gives the whole file. 404 when the file cannot be read.
FakeReply mediaFileReply(const RecordedRequest& request, const QString& filePath,
                         const QByteArray& contentType = "video/mp4");

}  // namespace vorn::testing
