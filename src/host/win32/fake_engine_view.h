#pragma once

#include <map>
#include <memory>

#include "engine_view.h"

namespace vorn::host {

// The handlers that the host installed on the stand-in's channels, by channel
// name; a channel's entry goes with the channel.
using FakeChannelHandlers = std::map<std::string, HostMethodChannel::CallHandler>;

// Stands in for the engine until the Qt-backed view can be built for Windows:
// a plain child window that runs the application's entry routine with the
// project's arguments, and whose first frame is a message it posts to itself
// when asked to redraw. It records what the host asks of it.
struct FakeEngineOptions {
  bool withEngine = true;
  bool withView = true;
  // Every call, in order ("plugin multi_window", "frame", "fonts", "channel
  // vorn/boss_key", "send vorn/boss_key hotkeyPressed", "channel closed
  // vorn/boss_key", "destroyed", …).
  std::shared_ptr<std::vector<std::string>> calls;
  std::shared_ptr<FakeChannelHandlers> channelHandlers;
  // Runs as a channel is released, after its record.
  std::function<void(const std::string& name)> channelClosed;
  // Answers of the top-level window hook; none by default.
  std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> hook;
};

class FakeEngineView final : public EngineView {
 public:
  FakeEngineView(int width, int height, const EngineProject& project, FakeEngineOptions options);
  ~FakeEngineView() override;
  FakeEngineView(const FakeEngineView&) = delete;
  FakeEngineView& operator=(const FakeEngineView&) = delete;

  bool HasEngine() const override { return options_.withEngine; }
  HWND ViewWindow() const override { return view_; }
  std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam) override;
  void RegisterPlugin(const char* registrarName) override;
  void SetWindowCreatedCallback(std::function<void(EngineView&)> callback) override;
  void SetNextFrameCallback(std::function<void()> callback) override;
  std::unique_ptr<HostMethodChannel> OpenMethodChannel(const std::string& name) override;
  void ReloadSystemFonts() override;
  void ForceRedraw() override;

  // The posted message that stands for the engine's first frame.
  static constexpr UINT kFrameMessage = WM_APP + 1;

 private:
  class Channel;
  static LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void Record(std::string call);
  void ProduceFrame();

  FakeEngineOptions options_;
  HWND view_ = nullptr;
  std::function<void()> nextFrame_;
  std::function<void(EngineView&)> windowCreated_;
  bool framePosted_ = false;
};

// The product's factory while the engine is the stand-in.
std::unique_ptr<EngineView> CreateFakeEngineView(int width, int height, const EngineProject& project);

}  // namespace vorn::host
