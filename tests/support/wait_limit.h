#pragma once

namespace vorn::testing {

// How long a test may wait for something the code under test will do. A wait
// ends as soon as its condition holds; the room is for a machine busy with
// other work, where a sanitized build among parallel tests can take seconds
// for one sealed round trip or one player start.
inline constexpr int kWaitLimitMs = 30000;

}  // namespace vorn::testing
