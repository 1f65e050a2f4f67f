/*
 * Writes are seen through inotify IN_MODIFY watches that Add sets on each LED's brightness and
 * trigger files. Settle drains the queued events, maps each watch number back to its LED through
 * watches_, rereads that file and updates leds_ under mutex_, then rewrites the bracketed trigger
 * file of each LED it changed. Follow runs Settle on a thread that polls the inotify descriptor
 * together with the stop eventfd. StopFollowing signals that eventfd, joins the thread and settles
 * once more.
 */
#include "tests/support/led_class_stand_in.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/temp_directory.h"

namespace glimmora::testing {
namespace {

// The triggers the stand-in offers every LED, in the order the trigger file lists them.
constexpr const char* kTriggers[] = {"none", "kbd-scrolllock", "kbd-numlock", "kbd-capslock", "kbd-kanalock", "timer"};

bool KnownTrigger(const std::string& name) {
  return std::any_of(std::begin(kTriggers), std::end(kTriggers), [&](const char* t) { return name == t; });
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

LedClassStandIn::LedClassStandIn(std::string root) : root_(std::move(root)) {
  std::filesystem::create_directories(root_);
  inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

LedClassStandIn::~LedClassStandIn() {
  StopFollowing();
  close(inotify_);
  close(stop_);
}

void LedClassStandIn::ShowTrigger(const std::string& name, const std::string& active) const {
  std::string text;
  for (const char* trigger : kTriggers) {
    if (!text.empty()) text += ' ';
    // Example: active "timer" gives "none kbd-scrolllock kbd-numlock kbd-capslock kbd-kanalock
    // [timer]"; an active name not in kTriggers shows no brackets at all.
    text += trigger == active ? "[" + active + "]" : std::string(trigger);
  }
  WriteFileBytes(root_ + "/" + name + "/trigger", text + "\n");
}

void LedClassStandIn::Add(const std::string& name, int brightness, const std::string& trigger) {
  const std::string folder = root_ + "/" + name;
  std::filesystem::create_directories(folder);
  WriteFileBytes(folder + "/brightness", std::to_string(brightness) + "\n");
  WriteFileBytes(folder + "/max_brightness", "1\n");
  ShowTrigger(name, trigger);
  std::lock_guard lock(mutex_);
  leds_[name].trigger = trigger;
  for (const bool isTrigger : {false, true}) {
    const std::string file = folder + (isTrigger ? "/trigger" : "/brightness");
    const int watch = inotify_add_watch(inotify_, file.c_str(), IN_MODIFY);
    if (watch >= 0) watches_[watch] = Watch{name, isTrigger};
  }
}

void LedClassStandIn::Settle() {
  std::vector<int> written;  // watches, in the order of the writes
  alignas(inotify_event) char buffer[16384];
  // The descriptor is non-blocking, so the loop ends once the queue is drained and read returns
  // -1.
  for (ssize_t n; (n = read(inotify_, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if ((event->mask & IN_MODIFY) != 0) written.push_back(event->wd);
      p += sizeof(inotify_event) + event->len;
    }
  }
  std::lock_guard lock(mutex_);
  std::set<std::string> changed;
  // A watch number written twice appears twice, and each entry rereads the file's current content,
  // so repeated writes to one file all apply its last value.
  for (const int wd : written) {
    const auto watch = watches_.find(wd);
    if (watch == watches_.end()) continue;
    const Watch& w = watch->second;
    const std::string text =
        Trimmed(ReadFileBytes(root_ + "/" + w.name + (w.trigger ? "/trigger" : "/brightness")).value_or(""));
    // An empty file is a write still under way (opening with O_TRUNC empties it first); a
    // trigger file with brackets is one the stand-in wrote itself.
    if (text.empty() || (w.trigger && text.find('[') != std::string::npos)) continue;
    Led& led = leds_[w.name];
    if (!w.trigger) {
      // Example: "1" leaves the trigger as it is; "0" with trigger "timer" sets it to none and
      // counts one removal; a second "0" while none counts nothing. Text that atoi cannot read as
      // a number also counts as 0.
      if (std::atoi(text.c_str()) != 0 || led.trigger == "none") continue;
      led.trigger = "none";
      ++led.removals;
    } else if (KnownTrigger(text)) {
      led.trigger = text;
    }
    changed.insert(w.name);
  }
  for (const std::string& name : changed) {
    // A name written since this settling began is left for the next one to apply.
    const std::string shown = Trimmed(ReadFileBytes(root_ + "/" + name + "/trigger").value_or(""));
    if (shown.find('[') == std::string::npos && shown != leds_[name].trigger) continue;
    if (std::filesystem::exists(root_ + "/" + name)) ShowTrigger(name, leds_[name].trigger);
  }
}

void LedClassStandIn::Follow() {
  // Events queued before this call are handled by the thread's first settling, since poll reports
  // them at once.
  follower_ = std::thread([this] { Run(); });
}

void LedClassStandIn::StopFollowing() {
  if (!follower_.joinable()) return;
  const std::uint64_t one = 1;
  // Adding one to the eventfd makes it readable, which wakes Run's poll and ends the thread; the
  // Settle that follows the join then applies the writes that came before the stop.
  [[maybe_unused]] const ssize_t n = write(stop_, &one, sizeof one);
  follower_.join();
  Settle();
}

void LedClassStandIn::Run() {
  for (;;) {
    pollfd ready[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) continue;
    // Stop wins over pending writes here; those are left for StopFollowing's own Settle.
    if ((ready[1].revents & POLLIN) != 0) return;
    Settle();
  }
}

std::string LedClassStandIn::Brightness(const std::string& name) const {
  // Only the first character is kept, so "1\n" gives "1" and "255" gives "2".
  return ReadFileBytes(root_ + "/" + name + "/brightness").value_or("?").substr(0, 1);
}

std::string LedClassStandIn::Trigger(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto led = leds_.find(name);
  return led == leds_.end() ? "?" : led->second.trigger;
}

int LedClassStandIn::TriggerRemovals(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto led = leds_.find(name);
  return led == leds_.end() ? 0 : led->second.removals;
}

}  // namespace glimmora::testing
