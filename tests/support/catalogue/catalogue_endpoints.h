#pragma once

#include "support/catalogue/route_table.h"

namespace vorn::testing {

class ServiceCatalogue;
struct ServiceSettings;

// The endpoints of the service, by area; each adds its routes to the table.
// Handlers keep references to the catalogue, which must outlive the table.
namespace catalogue_endpoints {

// Videos, search, categories, rankings, schedule, live, recommendations,
// home document, guest rules, comments, danmaku and play-address resolution.
void addContent(RouteTable& routes, ServiceCatalogue& catalogue);
// Sign-in, registration, QR sign-in, token refresh, sign-out, captchas, VIP
// status and profile changes.
void addAccount(RouteTable& routes, ServiceCatalogue& catalogue);
// Notifications, feedback, custom pages and web pages, desktop metadata.
void addService(RouteTable& routes, ServiceCatalogue& catalogue, const ServiceSettings& settings);
// Watch history, favourites and watch statistics.
void addSync(RouteTable& routes, ServiceCatalogue& catalogue);

}  // namespace catalogue_endpoints
}  // namespace vorn::testing
