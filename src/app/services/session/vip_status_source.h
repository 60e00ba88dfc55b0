#pragma once

#include <qcoro/qcorotask.h>

#include "platform/core/json.h"

namespace vorn {

// Where the signed-in user's VIP status comes from (the API client's VIP
// status call). Gives the status map ("is_vip" or "vip", and the expiry under
// one of its names); fails with the call's failure.
class VipStatusSource {
 public:
  virtual ~VipStatusSource() = default;

  virtual QCoro::Task<vorn::Json> fetchVipStatus() = 0;
};

}  // namespace vorn
