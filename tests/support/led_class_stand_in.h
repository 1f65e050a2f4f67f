// A stand-in for the kernel's LED class folder (/sys/class/leds): a folder of LED folders,
// each with brightness, max_brightness and trigger, that follows the two rules of the
// kernel's led-class core a program writing them must respect:
// - writing 0 to brightness removes the LED's trigger (trigger then reads "[none] kbd-...");
//   a lit value leaves the trigger as it is;
// - writing a trigger's name to trigger makes it the active one ("none" removes it).
// Plain files cannot answer a write, so the stand-in watches them with inotify and applies
// the rules afterwards, to the writes in the order they came, reading what each file holds
// then: Settle() does it for the writes so far, Follow() on a thread of its own after each
// write (for a program in another process). Each file should be written at most once between
// two settlings, or only its last value counts. Activating a trigger leaves the brightness as
// it is (the kernel's kbd-* triggers set it from the console's lock state).
//
// Unlike sysfs, a file removed from the stand-in can still be read through a descriptor
// opened earlier; only opening it by name fails (ENOENT).
//
// Thread: the test's; once Follow() runs, the accessors may be called from any thread.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace glimmora::testing {

class LedClassStandIn {
 public:
  // `root`: the LED class folder to make, e.g. "<temp>/sys/class/leds".
  explicit LedClassStandIn(std::string root);
  ~LedClassStandIn();
  LedClassStandIn(const LedClassStandIn&) = delete;
  LedClassStandIn& operator=(const LedClassStandIn&) = delete;

  // An LED folder `name` (e.g. "input3::capslock") with that brightness, max_brightness 1 and
  // `trigger` active ("none" for no trigger).
  void Add(const std::string& name, int brightness, const std::string& trigger);
  // Applies the rules to every write since the last settling. Not while Follow() runs.
  void Settle();
  // Settles after each write on a thread of its own, until StopFollowing() or destruction.
  void Follow();
  // Ends Follow() once the writes so far are settled.
  void StopFollowing();

  const std::string& Root() const { return root_; }
  // The first character of the LED's brightness file, "?" when it cannot be read.
  std::string Brightness(const std::string& name) const;
  // The LED's active trigger, "none" for none, "?" for an LED not added.
  std::string Trigger(const std::string& name) const;
  // How often a 0 written to brightness has removed the LED's trigger.
  int TriggerRemovals(const std::string& name) const;

 private:
  struct Led {
    std::string trigger = "none";
    int removals = 0;
  };
  struct Watch {
    std::string name;  // the LED folder
    bool trigger;      // the trigger file; brightness otherwise
  };
  // Writes the trigger file as the kernel shows it: every trigger, the active one in brackets.
  void ShowTrigger(const std::string& name, const std::string& active) const;
  void Run();

  std::string root_;
  int inotify_ = -1;
  int stop_ = -1;  // an eventfd that ends Run()
  mutable std::mutex mutex_;
  std::map<std::string, Led> leds_;  // guarded by mutex_
  std::map<int, Watch> watches_;     // guarded by mutex_
  std::thread follower_;             // last, so that it stops first
};

}  // namespace glimmora::testing
