/*
 * Loads the port library from the directory plus its file name, keeps its Out32 export and its
 * PortPresent answer, and runs loading, writing and unloading under one mutex, so a write never
 * runs against a library that is being closed.
 */
#include "devices/port_library.h"

#include <dlfcn.h>

#include <utility>

namespace glimmora {

PortLibrary::PortLibrary(std::string directory) : directory_(std::move(directory)) {}

PortLibrary::~PortLibrary() { Unload(); }

bool PortLibrary::Load() {
  std::lock_guard lock(mutex_);
  // A second Load keeps the library already open and reports success.
  if (library_ != nullptr) return true;
  const std::string path = directory_ + kPortLibraryFileName;
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) return false;
  out32_ = reinterpret_cast<Out32Function>(dlsym(library_, "Out32"));
  const auto portPresent = reinterpret_cast<int (*)()>(dlsym(library_, "PortPresent"));
  // A library without PortPresent counts as reaching a port; otherwise the export is asked once,
  // here.
  portPresent_ = portPresent == nullptr || portPresent() != 0;
  return true;
}

void PortLibrary::WriteLptPort(int port, int value) {
  std::lock_guard lock(mutex_);
  if (out32_ != nullptr) out32_(static_cast<short>(port), static_cast<short>(value));
}

void PortLibrary::Unload() {
  std::lock_guard lock(mutex_);
  // Cleared first, so the lock-free PortPresent reads false once unloading has begun.
  portPresent_ = false;
  if (library_ != nullptr) dlclose(library_);
  library_ = nullptr;
  out32_ = nullptr;
}

bool PortLibrary::Loaded() const {
  std::lock_guard lock(mutex_);
  return library_ != nullptr;
}

}  // namespace glimmora
