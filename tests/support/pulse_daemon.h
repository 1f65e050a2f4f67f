// A private PulseAudio daemon for tests: run as a child process tracked by its process id, in
// a network namespace of its own with only loopback, with a private runtime directory, one
// null sink (mono, at 22050 Hz; under PipeWire at the graph's rate) whose monitor is the
// default source, and a unix socket that only this test's clients use. Tones are played into
// the sink with pacat.
//
// With GLIMMORA_SOUND_SERVER=pipewire in the environment the server is PipeWire instead, as
// on today's desktops: pipewire, wireplumber (with a private session bus, which it needs) and
// pipewire-pulse, each in such a namespace. pipewire-pulse is the server the clients talk to:
// Stop, Kill, Pause and Resume act on it, and Start starts it again (with its null sink) while
// pipewire and wireplumber go on, as when a desktop's sound server restarts. CTest runs the
// sound tests once under each server.
//
// Thread: one test thread. PointClientsHere changes the environment: call it before any
// other thread starts.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace glimmora::testing {
class SessionBus;
}

namespace glimmora {

class PulseDaemon {
 public:
  enum class Sink { kNullSink, kNone };
  // Makes the private runtime directory. With Sink::kNone the daemon starts with no sink
  // and no source at all.
  explicit PulseDaemon(Sink sink = Sink::kNullSink);
  ~PulseDaemon();  // stops the tone and the daemon, removes the directory
  PulseDaemon(const PulseDaemon&) = delete;
  PulseDaemon& operator=(const PulseDaemon&) = delete;

  // Starts the daemon and waits (up to about 10 s) until its socket accepts connections.
  // May be called again after Stop or Kill; the socket path stays the same.
  bool Start();
  // SIGTERM to the daemon's process id, then waits for it (SIGKILL after 5 s).
  void Stop();
  // The daemon dies at once (SIGKILL), as a crashed server would.
  void Kill();
  // The daemon hangs (SIGSTOP) and goes on (SIGCONT): its clients stay connected.
  void Pause();
  void Resume();
  pid_t Pid() const { return pid_; }
  // Whether the server is PipeWire's (GLIMMORA_SOUND_SERVER=pipewire).
  bool PipeWire() const { return pipeWire_; }

  // "unix:<runtime directory>/native".
  std::string ServerAddress() const;
  // Sets PULSE_SERVER so that every PulseAudio client of this process connects here.
  void PointClientsHere() const;

  // Loads the null sink (and so its monitor source) into a running daemon that has none,
  // and makes them the defaults. True when pactl succeeded.
  bool AddNullSink();

  // Runs pactl with these arguments against the daemon; true when it succeeded.
  bool Pactl(const std::vector<std::string>& arguments);
  // Loads another null sink of that name, at `rate` or else as the daemon's own sink; true
  // when pactl succeeded.
  bool AddSink(const std::string& name, int rate = 0);
  // PipeWire only: the graph runs at `rate` from now on (0: at its default again), whatever
  // the server's default rate says; true when pw-metadata succeeded.
  bool ForceGraphRate(int rate);

  // The null sink's name.
  static std::string SinkName();

  // Plays a sine of `frequency` Hz and peak `amplitude` (22050 Hz, mono, 16-bit) for
  // `seconds` into the null sink (or the sink named), in the background; replaces a tone
  // already playing.
  bool PlayTone(double frequency, int amplitude, double seconds, const std::string& sink = "");
  void StopTone();
  // The daemon's own log (stderr), for failure messages.
  std::string Log() const;

 private:
  bool StartPipeWire();
  // Makes the null sink and its monitor the defaults; PipeWire takes them once wireplumber is
  // ready, so this tries for up to about 10 s.
  bool SetDefaults();

  std::string dir_;
  bool pipeWire_ = false;
  bool nullSink_ = true;
  pid_t pid_ = -1;  // pulseaudio, or pipewire-pulse
  pid_t tonePid_ = -1;
  std::unique_ptr<testing::SessionBus> bus_;  // PipeWire only, as the next two
  pid_t pipeWirePid_ = -1;
  pid_t wirePlumberPid_ = -1;
};

}  // namespace glimmora
