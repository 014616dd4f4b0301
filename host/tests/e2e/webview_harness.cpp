#include "webview_harness.h"

#include <glib.h>

namespace plenk::e2e {

bool spin_until(const std::function<bool()>& done, double seconds) {
  gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(seconds * G_USEC_PER_SEC);
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    // Wake up now and then even when nothing happens, to look at the clock.
    guint tick = g_timeout_add(20, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    if (GSource* s = g_main_context_find_source_by_id(nullptr, tick)) g_source_destroy(s);
  }
  return true;
}

void spin_for(double seconds) {
  spin_until([] { return false; }, seconds);
}

namespace {

GVariant* to_variant(const Json& value);

GVariant* to_variant(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return g_variant_new_string(value.get<std::string>().c_str());
    case Json::value_t::boolean: return g_variant_new_boolean(value.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return g_variant_new_int64(value.get<gint64>());
    case Json::value_t::number_float: return g_variant_new_double(value.get<double>());
    default: return g_variant_new_string(value.dump().c_str());
  }
}

struct Call {
  bool done = false;
  JsResult result;
};

void call_done(GObject* source, GAsyncResult* async, gpointer data) {
  auto* call = static_cast<Call*>(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), async, &error);
  if (!value) {
    call->result.ok = false;
    call->result.error = error ? error->message : "no result";
  } else if (jsc_value_is_undefined(value) || jsc_value_is_null(value)) {
    call->result.ok = true;
  } else {
    g_autofree char* json = jsc_value_to_json(value, 0);
    call->result.ok = true;
    call->result.value = json ? Json::parse(json, nullptr, false) : Json();
  }
  call->done = true;
}

}  // namespace

JsResult call_js(WebKitWebView* view, const std::string& body, const Json& arguments, double seconds) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  for (auto it = arguments.begin(); it != arguments.end(); ++it)
    g_variant_builder_add(&builder, "{sv}", it.key().c_str(), to_variant(it.value()));
  auto* call = new Call;
  webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, g_variant_builder_end(&builder),
                                                 nullptr, nullptr, nullptr, call_done, call);
  if (!spin_until([call] { return call->done; }, seconds)) {
    // The callback may still come; leave `call` to it rather than free it under its feet.
    return {false, nullptr, "timed out after " + std::to_string(seconds) + " s"};
  }
  JsResult result = std::move(call->result);
  delete call;
  return result;
}

bool load_and_wait(WebKitWebView* view, const std::string& url, double seconds) {
  bool finished = false;
  gulong id = g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer f) {
                                 if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(f) = true;
                               }), &finished);
  webkit_web_view_load_uri(view, url.c_str());
  bool ok = spin_until([&] { return finished; }, seconds);
  g_signal_handler_disconnect(view, id);
  if (!ok) return false;
  // Load-finished can come before module scripts ran; the document says when it is complete.
  return spin_until([&] {
    JsResult r = call_js(view, "return document.readyState === 'complete';", Json::object(), seconds);
    return r.ok && r.value == true;
  }, seconds);
}

bool wait_revealed(WebKitWebView* view, double seconds) {
  return spin_until([&] {
    JsResult r = call_js(view, "return !document.documentElement.classList.contains('booting');",
                         Json::object(), seconds);
    return r.ok && r.value == true;
  }, seconds);
}

const char* observer_script() {
  return R"JS((() => {
  const log = { errors: [], rejections: [], failedLoads: [], violations: [],
                bridgeAtStart: typeof window.__TROVEL__ };
  Object.defineProperty(window, '__e2e', { value: log });
  window.addEventListener('error', (e) => {
    const t = e.target;
    if (t && t !== window && t.tagName) {
      if (t.tagName === 'SCRIPT' || t.tagName === 'LINK') log.failedLoads.push(t.tagName + ' ' + (t.src || t.href));
      return;
    }
    log.errors.push(String(e.message) + ' at ' + e.filename + ':' + e.lineno);
  }, true);
  window.addEventListener('unhandledrejection', (e) => {
    const r = e.reason;
    log.rejections.push(String(r && (r.stack || r.message) || r));
  });
  document.addEventListener('securitypolicyviolation', (e) => {
    log.violations.push({ directive: e.violatedDirective, blocked: e.blockedURI, sample: e.sample || '' });
  });
})();)JS";
}

}  // namespace plenk::e2e
