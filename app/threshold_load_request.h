// The main thread's side of the engine's request to load the thresholds: a silent pass in a
// mode that uses the stored thresholds, while they are not loaded, asks for them, and the main
// thread reads setting.dat, so no silent pass waits for the file. (The hotkeys, which run on
// the engine thread, still load and save presets and thresholds there themselves, as the
// list selections do on the main thread.) Requests made while one is queued are answered by
// it.
//
// Thread: Ask from any thread; the loading runs on the thread the object belongs to (the GUI
// thread).
#pragma once

#include <QObject>
#include <atomic>

namespace glimmora {

class ControlStore;
struct ProcessState;

class ThresholdLoadRequest : public QObject {
  Q_OBJECT

 public:
  ThresholdLoadRequest(ProcessState& state, ControlStore& store) : state_(state), store_(store) {}

  void Ask();

 private:
  // Queued by name, so that the hand-over between the threads stays inside Qt.
  Q_INVOKABLE void Load();

  ProcessState& state_;
  ControlStore& store_;
  std::atomic<bool> queued_{false};
};

}  // namespace glimmora
