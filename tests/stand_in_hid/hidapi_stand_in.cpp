// A stand-in USB light controller for tests that run the real program: a library named like
// hidapi's (libhidapi-hidraw.so.0) that LD_LIBRARY_PATH puts in front of the real one, so it
// answers the program's hidapi calls itself. While the
// file named by GLIMMORA_HID_PLUG exists, one controller (vendor 0x16c0, product 0x05df) is
// attached; removing the file unplugs it, and its open handles then fail to write. Each
// report written is appended to the file named by GLIMMORA_HID_LOG as a line with its
// command byte (the byte after report ID 0), so a test can follow what the program sent,
// also across a crash and the lights-off run that follows it.
#include <hidapi.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned short kVendor = 0x16c0;
constexpr unsigned short kProduct = 0x05df;
char path[] = "stand-in-controller";

bool Plugged() {
  const char* plug = std::getenv("GLIMMORA_HID_PLUG");
  struct stat status;
  return plug != nullptr && stat(plug, &status) == 0;
}

// Any non-null pointer serves as the handle: the program never looks inside it.
hid_device* const kHandle = reinterpret_cast<hid_device*>(path);

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int hid_init() { return 0; }

__attribute__((visibility("default"))) int hid_exit() { return 0; }

__attribute__((visibility("default"))) hid_device_info* hid_enumerate(unsigned short vendor, unsigned short product) {
  if (!Plugged() || (vendor != 0 && vendor != kVendor) || (product != 0 && product != kProduct)) return nullptr;
  auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
  if (info == nullptr) return nullptr;
  info->path = strdup(path);
  info->vendor_id = kVendor;
  info->product_id = kProduct;
  return info;
}

__attribute__((visibility("default"))) void hid_free_enumeration(hid_device_info* devices) {
  while (devices != nullptr) {
    hid_device_info* next = devices->next;
    std::free(devices->path);
    std::free(devices);
    devices = next;
  }
}

__attribute__((visibility("default"))) hid_device* hid_open_path(const char* device) {
  return Plugged() && std::strcmp(device, path) == 0 ? kHandle : nullptr;
}

__attribute__((visibility("default"))) int hid_write(hid_device*, const unsigned char* data, size_t length) {
  if (!Plugged() || length < 2) return -1;
  if (const char* name = std::getenv("GLIMMORA_HID_LOG")) {
    if (std::FILE* log = std::fopen(name, "a")) {
      std::fprintf(log, "%d\n", data[1]);
      std::fclose(log);
    }
  }
  return static_cast<int>(length);
}

__attribute__((visibility("default"))) void hid_close(hid_device*) {}

}  // extern "C"
