// Runs the program's real start-up and prints, as wall-clock nanoseconds, when the start page
// finished loading and when it revealed itself; then closes the window. bench/bench_startup.sh
// compares these with the moment it started the process.
#include <cstdio>
#include <ctime>
#include <memory>

#include "app.h"
#include "webview_harness.h"

namespace {

long long now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Probe {
  GtkApplication* app;
  WebKitWebView* view;
};

}  // namespace

int main(int argc, char** argv) {
  plenk::app::RunHooks hooks;
  hooks.on_start_page_loaded = [](GtkApplication* app, WebKitWebView* view) {
    std::printf("loaded %lld\n", now_ns());
    g_idle_add([](gpointer p) -> gboolean {
      std::unique_ptr<Probe> probe(static_cast<Probe*>(p));
      if (plenk::e2e::wait_revealed(probe->view, 30)) std::printf("revealed %lld\n", now_ns());
      std::fflush(stdout);
      g_action_group_activate_action(G_ACTION_GROUP(probe->app), "quit", nullptr);
      return G_SOURCE_REMOVE;
    }, new Probe{app, view});
  };
  return plenk::app::run(argc, argv, hooks);
}
