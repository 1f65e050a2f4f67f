// The hotkeys through the GlobalShortcuts portal, against a stand-in portal on a private
// session bus: the three shortcuts bound with their triggers and descriptions, one press per
// Activated signal, none for Deactivated, and one message when the hotkeys cannot be had.
#include "app/portal_hotkey_keys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/session_bus.h"

namespace glimmora {
namespace {

using testing::SessionBus;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "portal_hotkey_keys_test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing the application down in the exit handlers crashes.
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` holds, for at most about 10 s.
template <typename Done>
void RunUntil(Done done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

std::string Held(const HeldKeys& keys) {
  std::string text = keys.shift && keys.alt ? "shift+alt" : "";
  for (int k = 0; k < 3; ++k) {
    if (keys.function[k]) text += " f" + std::to_string(6 + k);
  }
  return text;
}

const std::array<QString, 3> kDescriptions = {QStringLiteral("Следующий пресет"), QStringLiteral("Next mode"),
                                              QStringLiteral("Next effect")};

TEST(PortalHotkeyKeys, BindsTheThreeShortcutsAndStepsOncePerActivation) {
  App();
  SessionBus bus;
  ASSERT_TRUE(bus.Running());
  ASSERT_TRUE(bus.StartPortal());
  QDBusConnection connection = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), "bound");
  std::FILE* messages = std::tmpfile();
  PortalHotkeyKeys keys(connection, messages);
  keys.Start(kDescriptions);
  RunUntil([&] { return keys.State() != PortalHotkeyKeys::Status::kWaiting; });
  ASSERT_EQ(keys.State(), PortalHotkeyKeys::Status::kBound) << Contents(messages);
  EXPECT_EQ(bus.PortalLog(),
            "bind next-preset SHIFT+ALT+F6 Следующий пресет\n"
            "bind next-mode SHIFT+ALT+F7 Next mode\n"
            "bind next-effect SHIFT+ALT+F8 Next effect\n");

  ASSERT_TRUE(bus.Activate("next-effect"));
  ASSERT_TRUE(bus.Deactivate("next-effect"));
  ASSERT_TRUE(bus.Activate("next-effect"));
  ASSERT_TRUE(bus.Deactivate("next-mode"));
  ASSERT_TRUE(bus.Activate("next-preset"));
  // A round trip to the portal: its signals, sent before its answer, have arrived with it.
  connection.call(QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                 "org.freedesktop.DBus.Peer", "Ping"));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

  // Each Read is one engine pass: a press shows held for one pass and released for the next.
  std::string reads;
  for (int pass = 0; pass < 5; ++pass) reads += "[" + Held(keys.Read()) + "]";
  EXPECT_EQ(reads, "[shift+alt f6 f8][][shift+alt f8][][]");
  EXPECT_EQ(Contents(messages), "");
  std::fclose(messages);
  QDBusConnection::disconnectFromBus("bound");
}

TEST(PortalHotkeyKeys, WithoutAPortalOrWhenDeclinedTheHotkeysAreOffWithOneMessage) {
  App();
  const struct {
    const char* name;
    bool portal;
    bool decline;
    const char* why;
  } cases[] = {
      {"none", false, false, "no GlobalShortcuts portal answers"},
      {"declined", true, true, "declined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SessionBus bus;
    ASSERT_TRUE(bus.Running());
    if (c.portal) {
      ASSERT_TRUE(bus.StartPortal(c.decline));
    }
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), c.name);
    std::FILE* messages = std::tmpfile();
    PortalHotkeyKeys keys(connection, messages);
    keys.Start(kDescriptions);
    RunUntil([&] { return keys.State() != PortalHotkeyKeys::Status::kWaiting; });
    EXPECT_EQ(keys.State(), PortalHotkeyKeys::Status::kOff);
    if (c.portal) bus.Activate("next-mode");
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(Held(keys.Read()), "");
    const std::string text = Contents(messages);
    EXPECT_NE(text.find("hotkeys"), std::string::npos) << text;
    EXPECT_NE(text.find(c.why), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    std::fclose(messages);
    QDBusConnection::disconnectFromBus(c.name);
  }
}

}  // namespace
}  // namespace glimmora
