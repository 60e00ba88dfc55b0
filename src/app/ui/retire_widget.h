#pragma once

class QWidget;

namespace vorn {

// Takes a part out of view and out of its parent's tree, and deletes it once
// control is back in the event loop: a button of that part may be the one
// whose click is being handled. Nothing for none.
void retireWidget(QWidget* part);

}  // namespace vorn
