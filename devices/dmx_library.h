// The DMX library: a shared library beside the program, loaded by file name at start-up,
// whose export ChannelSet(channel, value) sets one DMX channel (0..255). Without the
// library every call does nothing. An optional export ChannelSetNeverWaits() returning
// non-zero promises that ChannelSet always returns at once; an optional export
// ChannelSetMany(channels, values, count) sets several channels as one change.
//
// Thread: Load and Unload on the main thread; ChannelSet on any. A
// call and the unloading never overlap, and a call after Unload does nothing. Calls never
// wait for the DMX daemon: the library hands the values to a writer thread of its own.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace glimmora {

inline constexpr const char* kDmxLibraryFileName = "libglimmora-dmx.so";

class DmxLibrary {
 public:
  // directory: where the library lies, with its trailing separator (the program's directory).
  explicit DmxLibrary(std::string directory);
  ~DmxLibrary();
  DmxLibrary(const DmxLibrary&) = delete;
  DmxLibrary& operator=(const DmxLibrary&) = delete;

  // Loads the library; false when it cannot be loaded (DMX output then does nothing).
  bool Load();
  // The library's ChannelSet, value as given.
  void ChannelSet(int channel, int value);
  // ChannelSet for each channels[i], values[i], as one change when the library can (so that
  // no DMX frame carries a part of them only), otherwise one after another.
  void ChannelSetMany(const int* channels, const int* values, int count);
  void Unload();
  // True while the library is loaded. Never waits, also while a call hangs.
  bool Loaded() const { return loaded_.load(); }
  // True while the library is loaded and promises that its calls never wait (asked at Load).
  bool NeverWaits() const { return neverWaits_.load(); }
  // True while the library's frames reach the DMX daemon, as its optional export
  // ChannelSetConnected() answers; false without the library or the export.
  bool Connected() const;
  const char* FileName() const { return kDmxLibraryFileName; }

 private:
  using ChannelSetFunction = void (*)(int, int);
  using ChannelSetManyFunction = void (*)(const int*, const int*, int);

  std::string directory_;
  mutable std::mutex mutex_;
  void* library_ = nullptr;                          // guarded by mutex_
  ChannelSetFunction channelSet_ = nullptr;          // guarded by mutex_
  ChannelSetManyFunction channelSetMany_ = nullptr;  // guarded by mutex_
  int (*connected_)() = nullptr;                     // guarded by mutex_
  std::atomic<bool> loaded_ = false;                 // set under mutex_
  std::atomic<bool> neverWaits_ = false;             // set under mutex_
};

}  // namespace glimmora
