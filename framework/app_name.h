#pragma once
// The application's name: given to CWinApp, or else the executable's file name
// without its folder and extension. Captions of the framework's own messages.

#include <string>

namespace vorn {

std::string ApplicationName();

// CWinApp records a given name here.
void SetApplicationName(std::string name);

}  // namespace vorn
