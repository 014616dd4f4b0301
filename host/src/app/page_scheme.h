#pragma once
// Serves plenk://app/... to the web view from the files compiled into the program.
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace plenk::app {

// Registers the page scheme on `context`: answered from the embedded asset table, marked
// secure and CORS-enabled so module scripts, workers and fetch() work on one origin.
void register_page_scheme(WebKitWebContext* context);

// The full URL of a page path such as "index.html".
std::string page_url(std::string_view path);

}  // namespace plenk::app
