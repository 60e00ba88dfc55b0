#pragma once

namespace vorn::testing {
class FakeService;
class ServiceCatalogue;
}  // namespace vorn::testing

// The demo account's fuller mailbox, and the page "/demo/messages" (on the
// service's loopback address) where a person plays the support team or a
// viewer: it answers the account's newest unanswered feedback, or adds a
// viewer's reply to one of the account's comments. Both reach the account's
// open windows through the notification socket.
void installDemoMessages(vorn::testing::FakeService& service,
                         vorn::testing::ServiceCatalogue& catalogue);
