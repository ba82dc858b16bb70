#pragma once
// The registration environment of the running program: the Windows bindings.

#include "store/registration_environment.h"

namespace vorn {

// One set of Win32 bindings for the whole process.
RegistrationEnvironment& WindowsRegistrationEnvironment();

}  // namespace vorn
