#pragma once
// The bridge between the pages and the native commands: the `__TROVEL__` script at document
// start, and the message channel that runs a command and answers the page's promise.
#include <memory>

#include <webkit2/webkit2.h>

#include "command_table.h"

namespace plenk::app {

// Installs the bridge script and the message channel on `manager`. Commands are answered only
// while `view` shows a page of our own origin. The table must outlive the manager.
void install_bridge(WebKitUserContentManager* manager, WebKitWebView* view,
                    std::shared_ptr<const commands::CommandTable> table);

// Commands still running on worker threads (for a clean shutdown decision).
int commands_in_flight();

// True when `uri` is a page of this program (plenk://app/...).
bool is_own_page(const char* uri);

}  // namespace plenk::app
