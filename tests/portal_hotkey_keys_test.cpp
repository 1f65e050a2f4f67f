// The hotkeys through the GlobalShortcuts portal, against a stand-in portal on a private
// session bus: the three shortcuts bound with their triggers and descriptions, one press per
// Activated signal, none for Deactivated, one message when the hotkeys cannot be had, bound
// again after the portal restarts or closes the session, and one message for a shortcut the
// user takes away.
#include "hotkeys/platform/portal_hotkey_keys.h"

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

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A round trip to the portal: its signals, sent before its answer, have arrived with it.
void RoundTrip(QDBusConnection& connection) {
  connection.call(QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                 "org.freedesktop.DBus.Peer", "Ping"));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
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

// The keys bound through the stand-in portal on a bus of their own, messages kept in a file.
class BoundKeys {
 public:
  explicit BoundKeys(const char* name)
      : name_(name), connection_(QDBusConnection::connectToBus(QString::fromStdString(bus_.Address()), name)) {}
  ~BoundKeys() {
    std::fclose(messages_);
    QDBusConnection::disconnectFromBus(name_);
  }

  // Starts the portal and binds; true once bound.
  bool Bind() {
    if (!bus_.Running() || !bus_.StartPortal()) return false;
    keys_.Start(kDescriptions);
    RunUntil([&] { return keys_.State() != PortalHotkeyKeys::Status::kWaiting; });
    return keys_.State() == PortalHotkeyKeys::Status::kBound;
  }
  std::string Messages() { return Contents(messages_); }
  SessionBus& Bus() { return bus_; }
  PortalHotkeyKeys& Keys() { return keys_; }
  // Engine passes that each read the keys, as "[keys of pass 1][keys of pass 2]...".
  std::string Passes(int passes) {
    RoundTrip(connection_);
    std::string reads;
    for (int pass = 0; pass < passes; ++pass) reads += "[" + Held(keys_.Read()) + "]";
    return reads;
  }

 private:
  QString name_;
  SessionBus bus_;
  QDBusConnection connection_;
  std::FILE* messages_ = std::tmpfile();
  PortalHotkeyKeys keys_{connection_, messages_};
};

constexpr const char* kBinds =
    "bind next-preset SHIFT+ALT+F6 Следующий пресет\n"
    "bind next-mode SHIFT+ALT+F7 Next mode\n"
    "bind next-effect SHIFT+ALT+F8 Next effect\n";

// The portal forgets its sessions when it restarts, and a closed session's shortcuts are gone:
// either way a new session is made and bound, with one line that says so, and the next
// Activated steps exactly once.
TEST(PortalHotkeyKeys, AfterAPortalRestartOrAClosedSessionTheShortcutsAreBoundAgain) {
  App();
  const struct {
    const char* name;
    bool restart;
    const char* said;
  } cases[] = {
      {"restart", true, "portal left the session bus"},
      {"closed", false, "closed the shortcuts session"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoundKeys bound(c.name);
    ASSERT_TRUE(bound.Bind()) << bound.Messages();
    if (c.restart) {
      bound.Bus().StopPortal();
      ASSERT_TRUE(bound.Bus().StartPortal());
    } else {
      ASSERT_TRUE(bound.Bus().CloseSession());
    }
    RunUntil([&] {
      return Count(bound.Bus().PortalLog(), "bind next-effect") == 2 &&
             bound.Keys().State() == PortalHotkeyKeys::Status::kBound;
    });
    EXPECT_EQ(bound.Bus().PortalLog(), std::string(kBinds) + kBinds);
    ASSERT_EQ(bound.Keys().State(), PortalHotkeyKeys::Status::kBound) << bound.Messages();
    ASSERT_TRUE(bound.Bus().Activate("next-mode"));
    EXPECT_EQ(bound.Passes(3), "[shift+alt f7][][]");
    const std::string text = bound.Messages();
    EXPECT_EQ(Count(text, "\n"), 1u) << text;
    EXPECT_NE(text.find(c.said), std::string::npos) << text;
    EXPECT_NE(text.find("again"), std::string::npos) << text;
  }
}

// A portal that closes every session as soon as it is bound gets one new session, not a loop
// of them: the hotkeys are off with one message, and bound again once the portal restarts.
TEST(PortalHotkeyKeys, ASessionClosedRightAfterBindingAgainTurnsTheHotkeysOff) {
  App();
  BoundKeys bound("closing");
  ASSERT_TRUE(bound.Bind()) << bound.Messages();
  ASSERT_TRUE(bound.Bus().CloseSession());
  RunUntil([&] {
    return Count(bound.Bus().PortalLog(), "bind next-effect") == 2 &&
           bound.Keys().State() == PortalHotkeyKeys::Status::kBound;
  });
  ASSERT_TRUE(bound.Bus().CloseSession());
  RunUntil([&] { return bound.Keys().State() == PortalHotkeyKeys::Status::kOff; });
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(bound.Keys().State(), PortalHotkeyKeys::Status::kOff);
  EXPECT_EQ(bound.Bus().PortalLog(), std::string(kBinds) + kBinds);
  std::string text = bound.Messages();
  EXPECT_EQ(Count(text, "\n"), 2u) << text;
  EXPECT_NE(text.find("are off"), std::string::npos) << text;

  bound.Bus().StopPortal();
  ASSERT_TRUE(bound.Bus().StartPortal());
  RunUntil([&] { return bound.Keys().State() == PortalHotkeyKeys::Status::kBound; });
  ASSERT_EQ(bound.Keys().State(), PortalHotkeyKeys::Status::kBound) << bound.Messages();
  ASSERT_TRUE(bound.Bus().Activate("next-preset"));
  EXPECT_EQ(bound.Passes(2), "[shift+alt f6][]");
  text = bound.Messages();
  EXPECT_EQ(Count(text, "\n"), 3u) << text;
}

// The user takes a shortcut away in the desktop's settings: the portal's ShortcutsChanged
// leaves it out of the list or lists it without a trigger. One line says so, however often
// the portal repeats the list; nothing is bound again, and the other shortcuts still work.
TEST(PortalHotkeyKeys, AShortcutTakenAwayIsSaidOnce) {
  App();
  const struct {
    const char* name;
    bool listed;
  } cases[] = {{"left out", false}, {"no trigger", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoundKeys bound(c.name);
    ASSERT_TRUE(bound.Bind()) << bound.Messages();
    ASSERT_TRUE(bound.Bus().Revoke("next-mode", c.listed));
    ASSERT_TRUE(bound.Bus().Revoke("next-mode", c.listed));
    ASSERT_TRUE(bound.Bus().Activate("next-effect"));
    EXPECT_EQ(bound.Passes(2), "[shift+alt f8][]");
    EXPECT_EQ(bound.Keys().State(), PortalHotkeyKeys::Status::kBound);
    EXPECT_EQ(bound.Bus().PortalLog(), kBinds);
    const std::string text = bound.Messages();
    EXPECT_EQ(Count(text, "\n"), 1u) << text;
    EXPECT_NE(text.find("Shift+Alt+F7"), std::string::npos) << text;
    EXPECT_EQ(text.find("F6"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace glimmora
