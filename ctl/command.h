#pragma once
// What every command file of vornctl has: its options, its CLI11 setup
// (`AddXCommand`, handing the parsed options to a callback) and its run
// (`RunX`, writing to `out` and `err`, returning the exit status).

#include <functional>
#include <ostream>

#include "ctl/services.h"

namespace CLI {
class App;
}

namespace vorn::ctl {

// Receives a command's options once the command line has been parsed whole.
template <class Options>
using Chosen = std::function<void(const Options&)>;

}  // namespace vorn::ctl
