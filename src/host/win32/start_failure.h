#pragma once

#include <string>

namespace vorn::host {

// Tells the user that the program cannot start (e.g. "data\app.dll" is
// missing or broken). A program started from Explorer has no standard error:
// the text goes to standard error for a start from a console, then into a
// message box titled with the product name, which waits until it is closed.
void ReportStartFailure(const std::string& text);

// The line for standard error and the box's text: "vorn_desktop: " + text.
std::string StartFailureLine(const std::string& text);

}  // namespace vorn::host
