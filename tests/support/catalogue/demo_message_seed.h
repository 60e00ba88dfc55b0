#pragma once

#include <QString>

namespace vorn::testing {

class ServiceCatalogue;

// A fuller mailbox for one account of the demo catalogue, with times counted
// back from the catalogue's clock:
// - 24 more comment replies (with the data file's one, two inbox pages of
//   20), the newest five unread, each a viewer's reply to the account's own
//   comment on a catalogue video;
// - a feedback history of 60 records (pages of 50): the newest feedback
//   reply points at an answered record and an older one at a pending record,
//   both on page 2; the data file's reply points at page 1;
// - 22 more global notices of mixed kinds (two pages of 20), three of them
//   inactive, the update notices with addresses of the service's own pages;
//   and one system notice in the account's inbox.
// Throws std::runtime_error for an unknown account.
void seedDemoMessages(ServiceCatalogue& catalogue, const QString& accountName = QStringLiteral("demo"));

}  // namespace vorn::testing
