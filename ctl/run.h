#pragma once
// vornctl from its arguments to its exit status: the command line, then the
// command it names.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ctl/services.h"

namespace vorn::ctl {

// `arguments` without the program name. A command that fails with an
// exception ends with kExitProblem and the exception's text on `err`.
int RunCtl(const std::vector<std::string>& arguments, std::string_view version, CtlServices& services,
           std::ostream& out, std::ostream& err);

}  // namespace vorn::ctl
