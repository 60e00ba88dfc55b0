#pragma once

#include <memory>

#include "engine_view.h"

namespace vorn::host {

// Stands in for the engine until the Qt-backed view can be built for Windows:
// a plain child window that runs the application's entry routine with the
// project's arguments, and whose first frame is a message it posts to itself
// when asked to redraw. It records what the host asks of it.
struct FakeEngineOptions {
  bool withEngine = true;
  bool withView = true;
  // Every call, in order ("plugin multi_window", "frame", "fonts", "destroyed", …).
  std::shared_ptr<std::vector<std::string>> calls;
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
  void ReloadSystemFonts() override;
  void ForceRedraw() override;

  // The posted message that stands for the engine's first frame.
  static constexpr UINT kFrameMessage = WM_APP + 1;

 private:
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
