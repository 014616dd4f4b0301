#pragma once
// Small helpers for driving the real web view from a test: spin the main loop until something
// holds, and run JavaScript in a page and get its (awaited) result back as JSON.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

namespace plenk::e2e {

using Json = nlohmann::json;

// Iterates the default main context until `done` holds or `seconds` pass. True when it held.
bool spin_until(const std::function<bool()>& done, double seconds);

// Lets the main loop run for `seconds`.
void spin_for(double seconds);

struct JsResult {
  bool ok = false;
  Json value;         // the awaited result, converted through JSON (undefined reads as null)
  std::string error;  // the exception's text when !ok
};

// Runs `body` as the body of an async function in the page (so it may `await`), with
// `arguments` as named parameters, and waits up to `seconds` for its result.
JsResult call_js(WebKitWebView* view, const std::string& body, const Json& arguments = Json::object(),
                 double seconds = 15);

// Loads `url` and waits until the load finished and the document is complete.
bool load_and_wait(WebKitWebView* view, const std::string& url, double seconds = 20);

// Waits until the page has revealed itself: the root element no longer has class "booting".
bool wait_revealed(WebKitWebView* view, double seconds = 15);

// Test-only observer put in at document start after the bridge: it records uncaught errors,
// unhandled rejections, failed script and style loads, CSP violations, and whether the bridge
// object was already there when the first script of the page could look. Read it with
// `window.__e2e`.
const char* observer_script();

}  // namespace plenk::e2e
