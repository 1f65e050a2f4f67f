// The desktop's accessibility bus for end-to-end tests: a stand-in
// (tests/doubles/accessibility_bus.py) on the test's session bus that says a screen reader
// runs, so that a program started on that bus puts its accessible objects there, and the
// texts a screen reader reads from them. The stand-in is stopped by its process id.
//
// Thread: one test thread.
#pragma once

#include <sys/types.h>

#include <string>

namespace glimmora::testing {

class SessionBus;

class AccessibilityBus {
 public:
  // Starts the stand-in and waits (up to about 10 s) until it owns its name.
  explicit AccessibilityBus(const SessionBus& bus);
  ~AccessibilityBus();
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  bool Running() const { return running_; }
  // Every accessible object of the programs on the bus, one line "ROLE<TAB>NAME<TAB>DESCRIPTION"
  // each, UTF-8, with every run of white space in a text made one space.
  std::string Texts() const;

 private:
  std::string address_;
  pid_t standIn_ = -1;
  bool running_ = false;
};

// Whether `texts` (as Texts gives them) hold an object of `role` whose name (or, with
// `description`, whose description) is `text`, its white space compared as Texts makes it.
bool HoldsAccessible(const std::string& texts, const std::string& role, const std::string& text,
                     bool description = false);

}  // namespace glimmora::testing
