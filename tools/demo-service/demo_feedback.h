#pragma once

namespace vorn::testing {
struct FakeReply;
struct RecordedRequest;
}  // namespace vorn::testing

// Prints the device record of each feedback the service accepted.
void printFeedbackDeviceRecord(const vorn::testing::RecordedRequest& request,
                               const vorn::testing::FakeReply& reply);
