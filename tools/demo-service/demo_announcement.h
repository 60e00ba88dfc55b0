#pragma once

#include "platform/core/json_fwd.h"

// The demo's maintenance announcement: active now, ending in an hour, with a
// countdown and the features it affects.
void installDemoAnnouncement(vorn::Json& appMeta);
