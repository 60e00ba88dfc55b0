#pragma once

#include <nlohmann/json.hpp>

#include "platform/core/json_fwd.h"
#include "platform/core/json_object_map.h"
