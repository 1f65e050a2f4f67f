/*
 * Loads the DMX shared library with dlopen and calls its exports through pointers looked up by
 * name. Every call takes mutex_, so a call and Unload never overlap. After Unload the pointers are
 * null, so each call does nothing.
 */
#include "devices/dmx_library.h"

#include <dlfcn.h>

#include <utility>

namespace glimmora {

DmxLibrary::DmxLibrary(std::string directory) : directory_(std::move(directory)) {}

DmxLibrary::~DmxLibrary() { Unload(); }

bool DmxLibrary::Load() {
  std::lock_guard lock(mutex_);
  if (library_ != nullptr) return true;
  const std::string path = directory_ + kDmxLibraryFileName;
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) return false;
  // An export that is missing leaves its pointer null, and a call through that pointer then does
  // nothing.
  channelSet_ = reinterpret_cast<ChannelSetFunction>(dlsym(library_, "ChannelSet"));
  channelSetMany_ = reinterpret_cast<ChannelSetManyFunction>(dlsym(library_, "ChannelSetMany"));
  connected_ = reinterpret_cast<int (*)()>(dlsym(library_, "ChannelSetConnected"));
  const auto neverWaits = reinterpret_cast<int (*)()>(dlsym(library_, "ChannelSetNeverWaits"));
  // This is asked once, here; a library without the export counts as one that may wait.
  neverWaits_ = neverWaits != nullptr && neverWaits() != 0;
  loaded_ = true;
  return true;
}

void DmxLibrary::ChannelSet(int channel, int value) {
  std::lock_guard lock(mutex_);
  if (channelSet_ != nullptr) channelSet_(channel, value);
}

void DmxLibrary::ChannelSetMany(const int* channels, const int* values, int count) {
  std::lock_guard lock(mutex_);
  if (channelSetMany_ != nullptr) {
    channelSetMany_(channels, values, count);
  } else if (channelSet_ != nullptr) {
    // Without ChannelSetMany the values go out one by one, so a DMX frame may carry only a part of
    // them.
    for (int i = 0; i < count; ++i) channelSet_(channels[i], values[i]);
  }
}

bool DmxLibrary::Connected() const {
  std::lock_guard lock(mutex_);
  return connected_ != nullptr && connected_() != 0;
}

void DmxLibrary::Unload() {
  std::lock_guard lock(mutex_);
  loaded_ = false;
  neverWaits_ = false;
  if (library_ != nullptr) dlclose(library_);
  library_ = nullptr;
  channelSet_ = nullptr;
  channelSetMany_ = nullptr;
  connected_ = nullptr;
}

}  // namespace glimmora
