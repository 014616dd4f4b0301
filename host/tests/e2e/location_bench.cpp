// Times the location lookup in the real web view: runs the round in
// bench/location-lookup.page.js (the same one the Chromium benchmark runs) on a freshly loaded
// home page, for each query and round, and prints median and range in milliseconds. Not a
// test: it never fails on a time. bench/bench_location_webkit.sh runs it under a virtual
// display with a throw-away home.
//   bench_location_webkit ROUND_SCRIPT [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app.h"
#include "page_scheme.h"
#include "webview_harness.h"

namespace {

using plenk::e2e::Json;
using plenk::e2e::JsResult;

const char* const kQueries[] = {"10001", "Springfield, IL", "Perth, Western Australia", "SW1A 1AA"};
constexpr int kWarmRuns = 200;

struct Bench {
  GtkApplication* app = nullptr;
  WebKitWebView* view = nullptr;
  std::string round_source;
  int rounds = 7;
  int status = 0;
};

// The engine's memory and disk caches emptied, as a new browser context has them.
void clear_engine_caches(WebKitWebView* view) {
  bool done = false;
  webkit_website_data_manager_clear(
      webkit_web_view_get_website_data_manager(view),
      static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE),
      0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer flag) {
        webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
        *static_cast<bool*>(flag) = true;
      },
      &done);
  plenk::e2e::spin_until([&] { return done; }, 10);
}

bool open_home(WebKitWebView* view) {
  if (!plenk::e2e::load_and_wait(view, plenk::app::page_url("index.html"), 30)) return false;
  if (!plenk::e2e::wait_revealed(view, 30)) return false;
  // The shell's own start-up work, so the lookup does not share the page with it.
  JsResult shell = plenk::e2e::call_js(view, "if (window.__plenkShell) await window.__plenkShell; return true;",
                                       Json::object(), 30);
  return shell.ok;
}

std::string ms(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, v < 1 ? "%.3f" : "%.1f", v);
  return buf;
}

std::string summary(std::vector<double> values) {
  if (values.empty()) return "       -";
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%8s  (%s-%s)", ms(median).c_str(), ms(values.front()).c_str(),
                ms(values.back()).c_str());
  return buf;
}

std::string joined(const Json& list) {
  std::string out;
  for (const auto& item : list) out += (out.empty() ? "" : ", ") + item.get<std::string>();
  return out.empty() ? "-" : out;
}

void measure(Bench& bench) {
  std::printf("WebKitGTK %u.%u.%u, %d rounds per query, warm = mean of %d calls\n", webkit_get_major_version(),
              webkit_get_minor_version(), webkit_get_micro_version(), bench.rounds, kWarmRuns);
  std::printf("%-26s%-28s%-28s%-28s%s\n", "query", "cold ms median (range)", "warm ms median (range)",
              "tile ms median (range)", "requests: cold / per warm call / tile");
  for (const char* query : kQueries) {
    std::vector<double> cold, warm, tile;
    Json last;
    for (int i = 0; i < bench.rounds; i++) {
      clear_engine_caches(bench.view);
      if (!open_home(bench.view)) {
        std::fprintf(stderr, "the home page did not open\n");
        bench.status = 1;
        return;
      }
      JsResult r = plenk::e2e::call_js(bench.view, bench.round_source + "\nreturn lookupRound(query, warmRuns);",
                                       Json{{"query", query}, {"warmRuns", kWarmRuns}}, 120);
      if (!r.ok || !r.value.is_object()) {
        std::fprintf(stderr, "lookup round for \"%s\" failed: %s\n", query, r.error.c_str());
        bench.status = 1;
        return;
      }
      last = r.value;
      cold.push_back(last["cold"].get<double>());
      warm.push_back(last["warm"].get<double>());
      if (last["tile"].is_number()) tile.push_back(last["tile"].get<double>());
    }
    std::printf("%-26s%-28s%-28s%-28s%zu / %s / %zu\n", query, summary(cold).c_str(), summary(warm).c_str(),
                summary(tile).c_str(), last["files"].size(), last["warmFiles"].dump().c_str(),
                last["tileFiles"].size());
    std::string found = last["label"].is_string()
        ? "→ " + last["label"].get<std::string>() + " [" + last["source"].get<std::string>() + "]"
        : "→ not found";
    std::printf("  %s; cold read %s; tile read %s\n", found.c_str(), joined(last["files"]).c_str(),
                joined(last["tileFiles"]).c_str());
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ROUND_SCRIPT [rounds]\n", argv[0]);
    return 2;
  }
  Bench bench;
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  bench.round_source = text.str();
  if (!in || bench.round_source.empty()) {
    std::fprintf(stderr, "could not read the round script %s\n", argv[1]);
    return 2;
  }
  if (argc >= 3) bench.rounds = std::max(1, std::atoi(argv[2]));

  plenk::app::RunHooks hooks;
  hooks.on_start_page_loaded = [&bench](GtkApplication* app, WebKitWebView* view) {
    bench.app = app;
    bench.view = view;
    // Work from an idle callback, outside the load signal.
    g_idle_add([](gpointer p) -> gboolean {
      auto* b = static_cast<Bench*>(p);
      measure(*b);
      g_action_group_activate_action(G_ACTION_GROUP(b->app), "quit", nullptr);
      return G_SOURCE_REMOVE;
    }, &bench);
  };
  char* program_only[] = {argv[0], nullptr};
  int status = plenk::app::run(1, program_only, hooks);
  return status != 0 ? status : bench.status;
}
