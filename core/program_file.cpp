/*
 * Finds the running program through the /proc/self/exe link. The folder gets a trailing slash; an
 * unreadable link gives an empty file name and the folder "./".
 */
#include "core/program_file.h"

#include <filesystem>
#include <system_error>

namespace glimmora {

std::string RunningProgramFile() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.string();
}

std::string RunningProgramDirectory() {
  const std::string program = RunningProgramFile();
  return program.empty() ? std::string("./") : std::filesystem::path(program).parent_path().string() + "/";
}

}  // namespace glimmora
