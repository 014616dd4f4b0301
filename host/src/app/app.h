#pragma once
// The program's window: one GtkApplication, one window "main" holding one web view on the
// embedded pages. Split into steps so the real-engine tests build exactly what users get.
#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "command_table.h"

namespace plenk::app {

// Where the web view keeps local storage and its cache: fixed folders named by the
// application id under the user's data and cache folders, so saved work survives restarts.
std::string data_directory();
std::string cache_directory();

// A web context with those folders and the page scheme registered. Transfer full.
WebKitWebContext* create_web_context();

// A web view of `context` with the bridge installed, not yet showing anything.
WebKitWebView* create_web_view(WebKitWebContext* context,
                               std::shared_ptr<const commands::CommandTable> table);

// The window "main" around `view`, at the configured size and never smaller than the minimum.
GtkWindow* create_main_window(GtkApplication* app, WebKitWebView* view);

// Observers for tools that measure the real start-up (benchmarks); the program passes none.
struct RunHooks {
  std::function<void(GtkApplication*, WebKitWebView*)> on_start_page_loaded;
};

// Starts the program and runs until its window closes. Returns the process exit status.
int run(int argc, char** argv, const RunHooks& hooks = {});

}  // namespace plenk::app
