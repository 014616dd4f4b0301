#include "notifications.h"

#include <string>

#include "config.h"

namespace plenk::commands {
namespace {

constexpr const char* kInterface = "org.freedesktop.Notifications";
// Long enough for a slow desktop, short enough that a hung service never stalls a page.
constexpr int kTimeoutMs = 5000;

struct BusCall {
  GVariant* reply = nullptr;
  std::string error;
  ~BusCall() {
    if (reply) g_variant_unref(reply);
  }
};

void call(GDBusConnection* bus, const char* method, GVariant* params, const GVariantType* type,
          BusCall& out) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) session = nullptr;
  if (!bus) {
    session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!session) {
      if (params) g_variant_unref(g_variant_ref_sink(params));
      out.error = error->message;
      return;
    }
    bus = session;
  }
  out.reply = g_dbus_connection_call_sync(bus, kNotificationsName, kNotificationsPath, kInterface,
                                          method, params, type, G_DBUS_CALL_FLAGS_NONE, kTimeoutMs,
                                          nullptr, &error);
  if (!out.reply) {
    g_dbus_error_strip_remote_error(error);
    out.error = error->message;
  }
}

bool service_answers(GDBusConnection* bus) {
  BusCall info;
  call(bus, "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"), info);
  return info.reply != nullptr;
}

std::string text_option(const Json& options, const char* key) {
  auto it = options.find(key);
  return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Outcome notification_permission_granted(GDBusConnection* bus) {
  return Outcome::success(service_answers(bus));
}

Outcome request_notification_permission(GDBusConnection* bus) {
  return Outcome::success(service_answers(bus) ? "granted" : "denied");
}

Outcome notify(GDBusConnection* bus, const Json& args) {
  auto options = args.find("options");
  if (options == args.end() || !options->is_object())
    return Outcome::failure("notify needs `options` with a title and a body");
  std::string title = text_option(*options, "title");
  std::string body = text_option(*options, "body");

  const std::string app_name(plenk::config::kProductName);
  const std::string app_id(plenk::config::kAppId);
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // Lets the desktop group the notification under the program's own entry and icon.
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(app_id.c_str()));
  const char* no_actions[] = {nullptr};
  GVariant* params = g_variant_new("(susss^asa{sv}i)", app_name.c_str(), 0u, app_id.c_str(),
                                   title.c_str(), body.c_str(), no_actions, &hints, -1);
  BusCall sent;
  call(bus, "Notify", params, G_VARIANT_TYPE("(u)"), sent);
  if (!sent.reply) return Outcome::failure(sent.error);
  return Outcome::success(nullptr);
}

}  // namespace plenk::commands
