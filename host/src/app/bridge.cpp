#include "bridge.h"

#include <atomic>
#include <string>

#include "bridge_script.h"
#include "config.h"

namespace plenk::app {
namespace {

using plenk::commands::Command;
using plenk::commands::CommandTable;
using plenk::commands::Outcome;

std::atomic<int> g_in_flight{0};

struct Channel {
  WebKitWebView* view;  // not owned: the view owns the manager that owns this
  std::shared_ptr<const CommandTable> table;
};

// One page request waiting for its answer.
struct Pending {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  Command command;
  commands::Json args;

  ~Pending() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

void send(WebKitScriptMessageReply* reply, JSCContext* context, const Outcome& outcome) {
  std::string text = commands::encode_reply(outcome);
  g_autoptr(JSCValue) value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
}

Outcome finish(const Command& command, Outcome outcome) {
  return command.finish ? command.finish(std::move(outcome)) : outcome;
}

void run_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* pending = static_cast<Pending*>(data);
  auto* outcome = new Outcome(pending->command.run(pending->args));
  g_task_return_pointer(task, outcome, [](gpointer p) { delete static_cast<Outcome*>(p); });
}

// Back on the window thread: answer the page.
void worker_done(GObject*, GAsyncResult* result, gpointer) {
  GTask* task = G_TASK(result);
  auto* pending = static_cast<Pending*>(g_task_get_task_data(task));
  std::unique_ptr<Outcome> outcome(static_cast<Outcome*>(g_task_propagate_pointer(task, nullptr)));
  --g_in_flight;
  send(pending->reply, pending->context,
       finish(pending->command, outcome ? std::move(*outcome) : Outcome::failure("command failed")));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* channel = static_cast<Channel*>(data);
  JSCContext* context = jsc_value_get_context(value);

  if (!is_own_page(webkit_web_view_get_uri(channel->view))) {
    send(reply, context, Outcome::failure("commands are only answered for the program's own pages"));
    return TRUE;
  }
  std::string error;
  std::optional<commands::Request> request;
  if (jsc_value_is_string(value)) {
    g_autofree char* text = jsc_value_to_string(value);
    request = commands::parse_request(text, error);
  } else {
    error = "malformed command message";
  }
  if (!request) {
    send(reply, context, Outcome::failure(error));
    return TRUE;
  }
  const Command* command = channel->table->find(request->cmd);
  if (!command) {
    send(reply, context, Outcome::failure(commands::unknown_command_error(request->cmd)));
    return TRUE;
  }
  if (command->runs == commands::Runs::here) {
    send(reply, context, finish(*command, command->run(request->args)));
    return TRUE;
  }

  auto* pending = new Pending{webkit_script_message_reply_ref(reply),
                              JSC_CONTEXT(g_object_ref(context)), *command,
                              std::move(request->args)};
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, worker_done, nullptr);
  g_task_set_task_data(task, pending, [](gpointer p) { delete static_cast<Pending*>(p); });
  ++g_in_flight;
  g_task_run_in_thread(task, run_on_worker);
  return TRUE;
}

}  // namespace

bool is_own_page(const char* uri) {
  if (!uri) return false;
  const std::string prefix = std::string(plenk::config::kOrigin) + "/";
  return g_str_has_prefix(uri, prefix.c_str());
}

int commands_in_flight() { return g_in_flight.load(); }

void install_bridge(WebKitUserContentManager* manager, WebKitWebView* view,
                    std::shared_ptr<const CommandTable> table) {
  const std::string channel_name(kBridgeChannel);
  auto* channel = new Channel{view, std::move(table)};
  g_signal_connect_data(manager, ("script-message-with-reply-received::" + channel_name).c_str(),
                        G_CALLBACK(on_message), channel,
                        [](gpointer p, GClosure*) { delete static_cast<Channel*>(p); },
                        GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(manager,
                                                                         channel_name.c_str(),
                                                                         nullptr);

  // Only pages of our own origin get the bridge object; the message channel checks again.
  const std::string pattern = std::string(plenk::config::kOrigin) + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  std::string source = bridge_script(plenk::config::kVersion);
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
}

}  // namespace plenk::app
