// The preference store: one open preference file, its keys read and written, the file written
// back when it is closed. A PreferenceFile object is the open file: whoever reads or writes
// settings makes one where it is needed and hands it on, so threads never share one by
// accident. Two openers of the same file (objects, threads or processes) are kept apart by an
// advisory lock: the one that holds it may write back, a later one reads and its writes are
// dropped at close.
//
// Write-back never rewrites the file in place: the new content goes to a temporary file in
// the same directory (beside a symbolic link's target), is flushed, takes the old file's
// permissions and is renamed over the old file, so the file is always either the old or the
// new content. A write that fails leaves the old file as it was and loses only that change.
//
// Thread: one object is used by one thread at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/preference_document.h"

namespace glimmora {

// The file operations of the write-back, so that a test can make one of them fail.
class PreferenceFileOps {
 public:
  virtual ~PreferenceFileOps() = default;
  virtual ssize_t Write(int fd, const void* data, std::size_t size);
  virtual int Sync(int fd);
  virtual int Rename(const char* from, const char* to);
};

class PreferenceFile {
 public:
  // Opens the file. A missing file is remembered: writes create it at close. `ops` (nullptr:
  // the real file system) makes the write-back's file operations; it must outlive the object.
  explicit PreferenceFile(std::string_view fileName, PreferenceFileOps* ops = nullptr);
  // Writes the file back like Close.
  ~PreferenceFile();
  PreferenceFile(const PreferenceFile&) = delete;
  PreferenceFile& operator=(const PreferenceFile&) = delete;

  // True when the file existed and could be opened.
  bool Opened() const { return existed_; }
  // Empty name: the top section. False when the group is missing (it becomes pending).
  bool SelectGroup(std::string_view group);
  // The key's value in the current section without leading/trailing spaces and tabs, or the
  // default when the key is absent (or the file is closed).
  std::string ReadText(std::string_view key, std::string_view defaultText) const;
  // The value by the C-library rule (DecimalPrefix); the default only when the key is absent.
  std::int32_t ReadInteger(std::string_view key, std::int32_t defaultValue) const;
  // Writes to a closed file go nowhere.
  void WriteText(std::string_view key, std::string_view text);
  void WriteInteger(std::string_view key, std::int32_t value);
  // Writes the file back if it was modified (and is not read-only), then forgets it: reads
  // give the defaults from here on.
  void Close();

 private:
  void WriteBack();

  bool open_ = true;
  std::string name_;
  PreferenceDocument document_;
  bool existed_ = false;
  bool readOnly_ = false;
  bool modified_ = false;
  int lockedFd_ = -1;
  PreferenceFileOps* ops_;
};

}  // namespace glimmora
