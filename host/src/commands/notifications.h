#pragma once
// Desktop notifications through the session's org.freedesktop.Notifications service.
// Each call blocks for at most a few seconds on the bus: run them off the window thread.
//
// The desktop has no per-program permission for this service, so "permission" means "a
// notification service answers": granted when it does. When none answers, the state reads as
// undecided (false) and asking for it reads as "denied", so the page can tell the user that
// notifications cannot be shown; sending then fails with the bus's error text.
#include <gio/gio.h>

#include "outcome.h"

namespace plenk::commands {

inline constexpr const char* kNotificationsName = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";

// `bus`: the connection to use; nullptr means the session bus.
// "plugin:notification|is_permission_granted" → true or false.
Outcome notification_permission_granted(GDBusConnection* bus);
// "plugin:notification|request_permission" → "granted" or "denied".
Outcome request_notification_permission(GDBusConnection* bus);
// "plugin:notification|notify" with {options: {title, body}} → null, or the error text.
Outcome notify(GDBusConnection* bus, const Json& args);

}  // namespace plenk::commands
