#include "demo_feedback.h"

#include <cstdio>

#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "support/fake_reply.h"
#include "support/recorded_request.h"

void printFeedbackDeviceRecord(const vorn::testing::RecordedRequest& request,
                               const vorn::testing::FakeReply& reply) {
  if (request.path != QStringLiteral("/api/feedback/submit") || reply.status != 200) return;
  const std::optional<vorn::Json> body = vorn::tryParseJson(request.body.toStdString());
  if (!body || !body->is_object() || !body->contains("device_info")) return;
  std::printf("Feedback device record: %s\n", (*body)["device_info"].dump().c_str());
  std::fflush(stdout);
}
