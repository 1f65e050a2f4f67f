// The port library: Out32(port, value) writes a raw register value of the first parallel
// port, 888 (0x378) the data register and 890 (0x37A) the control register.
//
// The first call (of either export) picks the way in: Linux ppdev (/dev/parport0, claimed once) when it can be
// opened, raw port I/O (ioperm/outb) when the process may do that, otherwise nothing.
// Other port addresses are ignored. Any thread of the program may call Out32: raw I/O
// permission belongs to the thread that asked for it, so each thread that writes asks once.
//
// PortPresent tells the program whether writes reach a port at all, so that it need not
// hand the registers of every pass to a library that would drop them.
//
// The claim never waits. A plain PPCLAIM sleeps until the port is free: a port held by
// another driver would freeze the thread that asked first (start-up, or the engine's writes),
// and the shutdown after it. So the port is claimed exclusively (PPEXCL, then PPCLAIM), which
// the kernel grants at once or refuses at once when another driver (lp, another program)
// has the port. A port that cannot be claimed counts as absent: every write does nothing
// for the rest of the run, and raw I/O is not tried behind the other driver's back.
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

namespace {

constexpr int kDataPort = 0x378;
constexpr int kControlPort = 0x37A;

enum class Access { Unknown, Ppdev, RawIo, None };

std::mutex accessMutex;
Access portAccess = Access::Unknown;  // guarded by accessMutex
int parport = -1;                     // guarded by accessMutex

#if defined(__x86_64__) || defined(__i386__)
// Raw I/O permission for the calling thread, asked for once per thread.
bool GrantThisThread() {
  thread_local bool granted = false;
  if (!granted) granted = ioperm(kDataPort, kControlPort - kDataPort + 1, 1) == 0;
  return granted;
}
#endif

Access OpenAccess() {
  const int fd = open("/dev/parport0", O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    if (ioctl(fd, PPEXCL) == 0 && ioctl(fd, PPCLAIM) == 0) {
      parport = fd;
      return Access::Ppdev;
    }
    close(fd);
    return Access::None;
  }
#if defined(__x86_64__) || defined(__i386__)
  if (GrantThisThread()) return Access::RawIo;
#endif
  return Access::None;
}

void WritePpdev(int port, unsigned char byte) {
  if (port == kDataPort) {
    ioctl(parport, PPWDATA, &byte);
  } else if (port == kControlPort) {
    ioctl(parport, PPWCONTROL, &byte);
  }
}

void WriteRawIo([[maybe_unused]] int port, [[maybe_unused]] unsigned char byte) {
#if defined(__x86_64__) || defined(__i386__)
  if ((port == kDataPort || port == kControlPort) && GrantThisThread()) {
    outb(byte, static_cast<unsigned short>(port));
  }
#endif
}

__attribute__((destructor)) void ReleasePort() {
  std::lock_guard lock(accessMutex);
  if (parport >= 0) {
    ioctl(parport, PPRELEASE);
    close(parport);
    parport = -1;
  }
  portAccess = Access::None;
}

// Picks the way in on first use. Requires accessMutex.
Access CurrentAccess() {
  if (portAccess == Access::Unknown) portAccess = OpenAccess();
  return portAccess;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int PortPresent() {
  std::lock_guard lock(accessMutex);
  const Access access = CurrentAccess();
  return access == Access::Ppdev || access == Access::RawIo ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) void Out32(short port, short value) {
  const int address = static_cast<unsigned short>(port);
  const auto byte = static_cast<unsigned char>(value & 0xFF);
  std::lock_guard lock(accessMutex);
  switch (CurrentAccess()) {
    case Access::Ppdev:
      WritePpdev(address, byte);
      break;
    case Access::RawIo:
      WriteRawIo(address, byte);
      break;
    case Access::Unknown:
    case Access::None:
      break;
  }
}
