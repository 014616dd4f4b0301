#pragma once
// The commands this program offers its pages.
#include <functional>
#include <memory>

#include "command_table.h"

namespace plenk::app {

// `request_restart` is called on the window thread once an update is installed; the caller
// ends the event loop and starts the installed program.
std::shared_ptr<const commands::CommandTable> host_commands(std::function<void()> request_restart);

}  // namespace plenk::app
