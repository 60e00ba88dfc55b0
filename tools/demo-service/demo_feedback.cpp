#include "demo_feedback.h"

#include <cstdio>

#include "platform/core/json.h"
#include "support/fake_reply.h"
#include "support/recorded_request.h"

void printFeedbackDeviceRecord(const vorn::testing::RecordedRequest& request,
                               const vorn::testing::FakeReply& reply) {
  if (request.path != QStringLiteral("/api/feedback/submit") || reply.status != 200) return;
  // The demo links no platform library: nlohmann's own reader, as for the QR codes.
  const vorn::Json body = vorn::Json::parse(request.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("device_info")) return;
  std::printf("Feedback device record: %s\n", body["device_info"].dump().c_str());
  std::fflush(stdout);
}
