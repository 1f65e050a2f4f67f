/*
 * Builds a run folder by copying the program and its two libraries from the build's run directory,
 * then every regular file directly inside the source tree's data folder.
 */
#include "tests/support/run_folder.h"

#include <filesystem>
#include <system_error>

namespace glimmora::testing {

namespace fs = std::filesystem;

bool MakeRunFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return false;
  for (const char* built : {"glimmora", "libglimmora-port.so", "libglimmora-dmx.so"}) {
    // copy_file without options fails when the target exists, so the folder must not already hold
    // these files.
    if (!fs::copy_file(fs::path(GLIMMORA_RUN_DIR) / built, fs::path(folder) / built, error)) return false;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GLIMMORA_SOURCE_DIR) / "data", error)) {
    if (!entry.is_regular_file()) continue;
    if (!fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(), error)) return false;
  }
  return !error;
}

}  // namespace glimmora::testing
