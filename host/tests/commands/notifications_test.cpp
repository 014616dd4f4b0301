// The notification commands against a private bus: with a fake notification service that
// records what it is sent, and with no service at all.
#include "notifications.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "fake_notification_service.h"

namespace plenk::commands {
namespace {

using plenk::testing::FakeNotificationService;

class PrivateBus : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    address_ = g_test_dbus_get_bus_address(bus_);
    client_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(client_, nullptr);
  }
  void TearDown() override {
    g_dbus_connection_close_sync(client_, nullptr, nullptr);
    g_object_unref(client_);
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }
  GTestDBus* bus_ = nullptr;
  GDBusConnection* client_ = nullptr;
  std::string address_;
};

TEST_F(PrivateBus, GrantedAndShownWhenTheServiceAnswers) {
  FakeNotificationService service(address_);
  EXPECT_EQ(notification_permission_granted(client_).value, true);
  EXPECT_EQ(request_notification_permission(client_).value, "granted");

  Outcome sent = notify(client_, Json::parse(
      R"({"options":{"title":"Time to fertilize the lawn","body":"Spread 1 lb this week."}})"));
  ASSERT_TRUE(sent.ok) << sent.error;
  EXPECT_TRUE(sent.value.is_null());
  auto seen = service.sent();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].app_name, "Corvane Plenk");
  EXPECT_EQ(seen[0].summary, "Time to fertilize the lawn");
  EXPECT_EQ(seen[0].body, "Spread 1 lb this week.");
  EXPECT_EQ(seen[0].icon, seen[0].desktop_entry);
  EXPECT_FALSE(seen[0].desktop_entry.empty());
}

TEST_F(PrivateBus, SessionBusIsUsedWhenNoConnectionIsGiven) {
  FakeNotificationService service(address_);
  // GTestDBus points the session bus of this process at the private bus.
  EXPECT_EQ(notification_permission_granted(nullptr).value, true);
  ASSERT_TRUE(notify(nullptr, Json::parse(R"({"options":{"title":"t","body":"b"}})")).ok);
  EXPECT_EQ(service.sent().size(), 1u);
}

TEST_F(PrivateBus, NoServiceGivesTheDocumentedAnswers) {
  Outcome granted = notification_permission_granted(client_);
  ASSERT_TRUE(granted.ok);
  EXPECT_EQ(granted.value, false);
  Outcome asked = request_notification_permission(client_);
  ASSERT_TRUE(asked.ok);
  EXPECT_EQ(asked.value, "denied");
  Outcome sent = notify(client_, Json::parse(R"({"options":{"title":"t","body":"b"}})"));
  EXPECT_FALSE(sent.ok);
  EXPECT_FALSE(sent.error.empty());
}

TEST_F(PrivateBus, NotifyNeedsOptions) {
  FakeNotificationService service(address_);
  for (const char* args : {"{}", R"({"options":"hi"})", R"({"options":null})"}) {
    SCOPED_TRACE(args);
    EXPECT_FALSE(notify(client_, Json::parse(args)).ok);
  }
  // A missing title or body is sent as empty text rather than refused.
  EXPECT_TRUE(notify(client_, Json::parse(R"({"options":{"title":"only a title"}})")).ok);
  EXPECT_TRUE(service.sent().size() == 1u && service.sent()[0].body.empty());
}

TEST(NoBus, NoSessionBusGivesTheDocumentedAnswers) {
  g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/plenk-test-bus", TRUE);
  EXPECT_EQ(notification_permission_granted(nullptr).value, false);
  EXPECT_EQ(request_notification_permission(nullptr).value, "denied");
  Outcome sent = notify(nullptr, Json::parse(R"({"options":{"title":"t","body":"b"}})"));
  EXPECT_FALSE(sent.ok);
  EXPECT_FALSE(sent.error.empty());
}

}  // namespace
}  // namespace plenk::commands
