#pragma once

#include <QStringList>
#include <memory>

#include "platform/media/display_awake.h"

namespace vorn::testing {

// A DisplayAwake that counts its holds.
class RecordingDisplayAwake : public platform::DisplayAwake {
 public:
  std::unique_ptr<Hold> hold(const QString& reason) override {
    reasons_.append(reason);
    return std::make_unique<CountedHold>(live_);
  }
  int liveHolds() const { return *live_; }
  int holdsTaken() const { return static_cast<int>(reasons_.size()); }

 private:
  class CountedHold : public Hold {
   public:
    explicit CountedHold(std::shared_ptr<int> live) : live_(std::move(live)) { ++*live_; }
    ~CountedHold() override { --*live_; }

   private:
    std::shared_ptr<int> live_;
  };

  std::shared_ptr<int> live_ = std::make_shared<int>(0);
  QStringList reasons_;
};

}  // namespace vorn::testing
