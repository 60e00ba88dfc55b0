// The application's entry routine: run once for every window's engine.
#include <QLabel>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "platform/engine/app_entry.h"
#include "platform/engine/engine.h"

namespace vorn {
namespace {

QWidget* buildPlaceholderRoot(AppContext* context) {
  auto* root = new QWidget;
  root->setObjectName(context->isPlayerWindow() ? "playerWindowRoot" : "mainWindowRoot");
  auto* layout = new QVBoxLayout(root);
  auto* label = new QLabel(QStringLiteral("澜屿视频"), root);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  return root;
}

}  // namespace
}  // namespace vorn

extern "C" Q_DECL_EXPORT void vorn_app_main(vorn::platform::Engine* engine, int argc,
                                            const char* const* argv) {
  // The command line carries no options; the arguments are not read.
  (void)argc;
  (void)argv;
  auto* context = new vorn::AppContext(engine);
  if (!context->isPlayerWindow()) engine->setWindowMethodHandler(context->mainWindowMethodHandler());
  engine->setRootWidget(vorn::buildPlaceholderRoot(context));
}
