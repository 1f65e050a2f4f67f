// The sources a PulseAudio server offers, by name and description: asked for again whenever a
// source comes, goes or changes, at most one request at a time, and kept for other threads
// once the server has answered in full.
//
// Threads: List, Forget and Clear with the capture's mainloop lock held, where the answers
// also arrive; Sources on any thread.
#pragma once

#include <pulse/pulseaudio.h>

#include <mutex>
#include <vector>

#include "core/sound_sources.h"

namespace glimmora {

class PulseSourceList {
 public:
  std::vector<SoundSourceEntry> Sources() const;

  // Asks `context` for the list; a request while one is answered asks again once it is.
  void List(pa_context* context);
  // The context goes away: a request under way is forgotten, the list kept stays.
  void Forget();
  // The server is lost: no sources.
  void Clear() { Keep({}); }

 private:
  static void OnSource(pa_context* context, const pa_source_info* source, int last, void* self);
  void Keep(std::vector<SoundSourceEntry> sources);

  bool listing_ = false;                  // a list has been asked for
  bool listAgain_ = false;                // the sources changed while it was being answered
  std::vector<SoundSourceEntry> listed_;  // the answer so far
  mutable std::mutex mutex_;
  std::vector<SoundSourceEntry> sources_;  // guarded by mutex_
};

}  // namespace glimmora
