#include "engine_view.h"

namespace vorn::host {

void RegisterHostPlugins(EngineView& view) {
  static constexpr const char* kPlugins[] = {
      "multi_window",       "media_engine_libraries", "video_output",
      "screen_information", "system_tray",            "url_launcher",
      "volume_control",     "web_view",               "window_management",
  };
  for (const char* plugin : kPlugins) view.RegisterPlugin(plugin);
}

void OnSecondWindowCreated(EngineView& view) { RegisterHostPlugins(view); }

}  // namespace vorn::host
