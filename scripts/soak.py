#!/usr/bin/env python3
"""A long session of the real program, as at a party (run through scripts/soak.sh).

The program runs from a run folder of the shipped files under an Xvfb of its own with a tray
host, a private PulseAudio daemon and a private olad, in front of the recording port library
and the stand-in USB controller. Music with gaps plays into the default sink; hotkeys, the
window, the language, the effect file and the devices are worked on throughout; each fault is
followed by a check that the lamps follow the music again. Every minute the program's RSS,
open descriptors, threads and CPU time are sampled. At the end the program is left through
the tray menu's Exit, and every device must hold its all-off values and every preference file
must parse. With --crash-drill N the program is then started N more times for each way to die
(SIGSEGV, SIGABRT, SIGKILL), and the time until every output was dark is taken.

Figures go to stdout and, as JSON, to the file given with --figures. Exit code 0 when every
check passed.
"""

import argparse
import json
import math
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.request
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DISABLED_OLA_PLUGINS = [
    "artnet", "e131", "espnet", "ftdidmx", "gpio", "karate", "kinet", "milinst", "opendmx", "openpixelcontrol",
    "osc", "pathport", "renard", "sandnet", "shownet", "spi", "stageprofi", "uartdmx", "usbdmx", "usbserial",
    "usbpro", "dmx4linux", "nanoleaf"
]
USB_OFF = ["0", "64", "128"]
LPT_OFF = ["888 0", "890 11"]
DMX_CHANNELS = 19
DMX_BAND_CHANNELS = 9
RECOVERY_TARGET_S = 2.0
RECOVERY_LIMIT_S = 15.0
RATE = 22050
# Two presets, so that the preset hotkey alternates between them whatever order the
# directory lists them in: the soak keeps track of the light mode without asking the program.
PRESETS = {"SoakA": 1, "SoakB": 4}
# The window's controls (client coordinates): expand button, effect list, language list.
EXPAND_BUTTON = (129, 270)
EFFECT_COMBO = (110, 248)
LANGUAGE_COMBO = (290, 248)


def log(message):
    print(time.strftime("%H:%M:%S ") + message, flush=True)


class Soak:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.work = tempfile.mkdtemp(prefix="glimmora-soak-")
        self.run_dir = os.path.join(self.work, "run")
        self.runtime = os.path.join(self.work, "xdg")
        self.pulse_dir = os.path.join(self.work, "pulse")
        self.ola_dir = os.path.join(self.work, "ola")
        self.usb_log = os.path.join(self.work, "usb.log")
        self.lpt_log = os.path.join(self.work, "out32.log")
        self.plug = os.path.join(self.work, "usb.plugged")
        self.music = os.path.join(self.work, "music.wav")
        self.children = {}  # name -> Popen, each stopped by its own process id
        self.program = None
        self.display = None
        self.mode = PRESETS["SoakA"]
        self.preset = "SoakA"
        self.preset_modes = dict(PRESETS)
        self.music_on = False
        self.sink = "soak_a"
        self.failures = []
        self.faults = []
        self.samples = []
        self.counts = {"hotkeys": 0, "music_segments": 0}
        self.rng = random.Random(args.seed)

    # ---- processes ------------------------------------------------------------------------
    def spawn(self, name, argv, env=None, **kwargs):
        out = open(os.path.join(self.work, name + ".log"), "ab")
        process = subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.STDOUT, **kwargs)
        out.close()
        self.children[name] = process
        return process

    def stop(self, name, sig=signal.SIGTERM, wait=5):
        process = self.children.pop(name, None)
        if process is None or process.poll() is not None:
            return
        try:
            if sig == "group":
                os.killpg(process.pid, signal.SIGTERM)
            else:
                process.send_signal(sig)
            process.wait(wait)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        except ProcessLookupError:
            pass

    def stop_all(self):
        if self.program is not None and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        for name in list(self.children):
            self.stop(name, "group" if name == "music" else signal.SIGTERM)

    def env(self, **extra):
        env = dict(os.environ)
        env.update({"DISPLAY": self.display or "", "XDG_RUNTIME_DIR": self.runtime,
                    "PULSE_SERVER": "unix:" + self.pulse_dir + "/native"})
        env.pop("QT_QPA_PLATFORM", None)
        env.update(extra)
        return env

    def x(self, *argv):
        return subprocess.run(list(argv), env=self.env(), capture_output=True, text=True, timeout=20).stdout

    # ---- set-up -----------------------------------------------------------------------------
    def make_run_folder(self):
        os.makedirs(self.run_dir)
        for name in ("glimmora", "libglimmora-dmx.so"):
            shutil.copy2(os.path.join(self.build, "run", name), self.run_dir)
        shutil.copy2(os.path.join(self.build, "tests", "recording_port", "libglimmora-port.so"), self.run_dir)
        data = os.path.join(ROOT, "data")
        for name in os.listdir(data):
            if not name.endswith(".patt"):
                shutil.copy2(os.path.join(data, name), self.run_dir)
        for name, mode in PRESETS.items():
            self.write(os.path.join(self.run_dir, name + ".patt"), "Level = 10\r\nARU = 1\r\nEFFECT CMU = %d\r\n" % mode)
        settings = "Preset = SoakA\r\nLanguage = English\r\nLPT_LED = 1\r\nKEY_LED = 0\r\nVID = 5824\r\nPID = 1503\r\n"
        settings += "X_form = 0\r\nY_form = 0\r\n"
        for k in range(1, 19):
            settings += "fr%d = 0\r\nOUT%d = %d\r\n" % (k, k, k)
        self.write(os.path.join(self.run_dir, "setting.dat"), settings)
        with open(os.path.join(self.run_dir, "effect.sdu"), "rb") as f:
            self.effects = [f.read()]
        # The other effect file: the same effects with every step's lamps inverted.
        lines = self.effects[0].split(b"\r\n")
        inverted = [line.translate(bytes.maketrans(b"01", b"10"))
                    if line and set(line) <= {ord("0"), ord("1")} else line for line in lines]
        self.effects.append(b"\r\n".join(inverted))
        os.makedirs(self.runtime, mode=0o700)
        open(self.plug, "w").close()

    @staticmethod
    def write(path, text):
        with open(path, "w", newline="") as f:
            f.write(text)

    def make_music(self):
        """Twelve seconds of notes across the bands, each 250 ms, at varying loudness."""
        frequencies = [60, 90, 150, 220, 330, 500, 750, 1100, 1600, 2400, 3600, 5000]
        frames = bytearray()
        rng = random.Random(7)
        for _ in range(48):
            a, b = rng.sample(frequencies, 2)
            amplitude = rng.randint(4000, 10000)
            for n in range(RATE // 4):
                t = n / RATE
                value = amplitude * 0.5 * (_sin(a * t) + _sin(b * t))
                frames += struct.pack("<h", int(value))
        with wave.open(self.music, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(bytes(frames))

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        self.spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                   pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.spawn("trayer", ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height",
                              "32"], env=self.env())
        if not self.wait(lambda: subprocess.run(["xwininfo", "-name", "panel"], env=self.env(),
                                                capture_output=True).returncode == 0, 10):
            raise RuntimeError("trayer did not start")

    def start_pulse(self):
        os.makedirs(self.pulse_dir, exist_ok=True)
        with open(os.path.join(self.pulse_dir, "startup.pa"), "w") as f:
            for sink in ("soak_a", "soak_b"):
                f.write("load-module module-null-sink sink_name=%s rate=%d channels=1 format=s16le\n" % (sink, RATE))
            f.write("set-default-sink %s\n" % self.sink)
            f.write("set-default-source %s.monitor\n" % self.sink)
            f.write("load-module module-native-protocol-unix socket=%s/native auth-anonymous=1\n" % self.pulse_dir)
        env = dict(os.environ, HOME=self.pulse_dir, XDG_RUNTIME_DIR=self.pulse_dir, PULSE_RUNTIME_PATH=self.pulse_dir,
                   PULSE_STATE_PATH=self.pulse_dir, DBUS_SESSION_BUS_ADDRESS="unix:path=" + self.pulse_dir + "/no-bus")
        self.spawn("pulse", ["pulseaudio", "-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1",
                             "--use-pid-file=no", "--log-target=stderr", "-F", self.pulse_dir + "/startup.pa"], env=env)
        if not self.wait(lambda: self.pactl("info"), 10):
            raise RuntimeError("PulseAudio did not start")

    def pactl(self, *argv):
        return subprocess.run(["pactl"] + list(argv), env=self.env(), capture_output=True, timeout=10).returncode == 0

    def start_olad(self):
        if not os.path.isdir(self.ola_dir):
            os.makedirs(self.ola_dir)
            for plugin in DISABLED_OLA_PLUGINS:
                self.write(os.path.join(self.ola_dir, "ola-%s.conf" % plugin), "enabled = false\n")
            self.write(os.path.join(self.ola_dir, "ola-dummy.conf"), "enabled = true\n")
            subprocess.run(["chown", "-R", "nobody:nogroup", self.ola_dir], check=True)
        self.spawn("olad", ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "olad", "--config-dir",
                            self.ola_dir, "--no-register-with-dns-sd"])
        patched = lambda: subprocess.run(["ola_patch", "-d", "1", "-p", "0", "-u", "1"], capture_output=True,
                                         timeout=10).returncode == 0
        if not self.wait(patched, 10):
            raise RuntimeError("olad did not start")

    def dmx(self, count=DMX_CHANNELS):
        try:
            with urllib.request.urlopen("http://127.0.0.1:9090/get_dmx?u=1", timeout=2) as answer:
                slots = json.load(answer).get("dmx", [])
        except (OSError, ValueError):
            return None
        return (slots + [0] * count)[:count]

    def start_program(self):
        env = self.env(GLIMMORA_OUT32_LOG=self.lpt_log, GLIMMORA_HID_LOG=self.usb_log, GLIMMORA_HID_PLUG=self.plug,
                       LD_LIBRARY_PATH=os.path.join(self.build, "tests", "stand_in_hid"))
        out = open(os.path.join(self.work, "glimmora.log"), "ab")
        self.program = subprocess.Popen([os.path.join(self.run_dir, "glimmora")], cwd=self.run_dir, env=env,
                                        stdout=out, stderr=subprocess.STDOUT)
        out.close()
        if not self.wait(lambda: self.tray_icon() is not None, 30):
            raise RuntimeError("no tray icon appeared")
        self.mode = self.preset_modes[self.preset]

    @staticmethod
    def wait(ready, seconds, step=0.05):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if ready():
                return True
            time.sleep(step)
        return False

    # ---- the program's window and tray ------------------------------------------------------
    def windows(self):
        """Every window as xwininfo -tree lists it: id, name, size, absolute position, parent."""
        pattern = re.compile(r'^(\s*)(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)):.*?\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+'
                             r'\s+\+?(-?\d+)\+?(-?\d+)\s*$')
        windows, parents = [], []
        for text in self.x("xwininfo", "-root", "-tree").splitlines():
            m = pattern.match(text)
            if not m:
                continue
            depth = (len(m.group(1)) - 5) // 3 + 1
            if depth < 1:
                continue
            parents[depth - 1:] = [len(windows)]
            windows.append({"id": m.group(2), "name": m.group(3) or "", "WIDTH": int(m.group(4)),
                            "HEIGHT": int(m.group(5)), "X": int(m.group(6)), "Y": int(m.group(7)), "depth": depth,
                            "parent": parents[depth - 2] if depth > 1 else -1})
        return windows

    def tray_icon(self):
        windows = self.windows()
        for w in windows:
            if w["name"] != "glimmora":
                continue
            p = w["parent"]
            while p >= 0:
                if windows[p]["name"] == "panel":
                    return w
                p = windows[p]["parent"]
        return None

    def window(self):
        for w in self.windows():
            if w["depth"] == 1 and w["name"] == "Glimmora" and "IsViewable" in self.x("xwininfo", "-id", w["id"]):
                return w
        return None

    def click(self, x, y, button=1):
        self.x("xdotool", "mousemove", str(x), str(y), "click", str(button))

    def show_window(self):
        # A second start shows the running instance's window and ends at once.
        subprocess.run([os.path.join(self.run_dir, "glimmora")], cwd=self.run_dir, env=self.env(),
                       capture_output=True, timeout=30)
        return self.wait(lambda: self.window() is not None, 10)

    def hide_window(self):
        icon = self.tray_icon()
        if icon is None:
            return False
        self.click(icon["X"] + icon["WIDTH"] // 2, icon["Y"] + icon["HEIGHT"] // 2, 3)
        time.sleep(0.7)
        self.x("xdotool", "key", "Down", "Down", "Return")
        return self.wait(lambda: self.window() is None, 10)

    def pick_from_list(self, position, keys):
        """Opens a list of the window (expanding the window first for the language list)."""
        window = self.window()
        if window is None:
            return False
        if position[0] > window["WIDTH"]:
            self.click(window["X"] + EXPAND_BUTTON[0], window["Y"] + EXPAND_BUTTON[1])
            time.sleep(0.7)
        self.click(window["X"] + position[0], window["Y"] + position[1])
        time.sleep(0.7)
        self.x("xdotool", "key", *keys)
        time.sleep(0.5)
        return True

    def hotkey(self, key):
        self.x("xdotool", "key", "shift+alt+" + key)
        self.counts["hotkeys"] += 1
        if key == "F7":
            self.mode = (self.mode + 1) % 6
        elif key == "F6":
            self.preset_modes[self.preset] = self.mode
            self.preset = "SoakB" if self.preset == "SoakA" else "SoakA"
            self.mode = self.preset_modes[self.preset]
        time.sleep(0.3)

    # ---- music ------------------------------------------------------------------------------
    def music_start(self):
        if self.music_on:
            return
        loop = "while :; do paplay '%s' || sleep 0.5; done" % self.music
        self.spawn("music", ["bash", "-c", loop], env=self.env(), start_new_session=True)
        self.music_on = True
        self.counts["music_segments"] += 1

    def music_stop(self):
        self.stop("music", "group")
        self.music_on = False

    # ---- checks -----------------------------------------------------------------------------
    def lines(self, path):
        try:
            with open(path) as f:
                return f.read().splitlines()
        except OSError:
            return []

    def truncate_logs(self):
        for path in (self.usb_log, self.lpt_log):
            open(path, "w").close()

    def usb_lit(self):
        return any(int(line) < 192 and line not in USB_OFF for line in self.lines(self.usb_log) if line.isdigit())

    def lpt_lit(self):
        return any(line not in LPT_OFF for line in self.lines(self.lpt_log) if line)

    def follows_music(self, name):
        """After a fault: the lamps follow the music again (USB and LPT lit anew, DMX band
        values moving). The seconds it took, or None."""
        self.music_start()
        if self.mode == 0:
            self.hotkey("F7")
        start = time.monotonic()
        self.truncate_logs()
        first = self.dmx(DMX_BAND_CHANNELS)
        seen = {}
        while time.monotonic() - start < RECOVERY_LIMIT_S:
            now = time.monotonic() - start
            if "usb" not in seen and self.usb_lit():
                seen["usb"] = now
            if "lpt" not in seen and self.lpt_lit():
                seen["lpt"] = now
            slots = self.dmx(DMX_BAND_CHANNELS)
            if "dmx" not in seen and slots and any(slots) and slots != first:
                seen["dmx"] = now
            if len(seen) == 3:
                break
            time.sleep(0.05)
        took = max(seen.values()) if len(seen) == 3 else None
        self.faults.append({"fault": name, "recovered_s": took, "seen": seen})
        if took is None or took > RECOVERY_TARGET_S:
            self.failures.append("%s: recovery %s (%s)" % (name, took, seen))
        log("fault %-16s recovered in %s s %s" % (name, "%.2f" % took if took is not None else "NEVER",
                                                    {k: round(v, 2) for k, v in seen.items()}))
        return took

    def sample(self, minute):
        pid = self.program.pid
        status = {}
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                key, _, value = line.partition(":")
                status[key] = value.split()
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        cpu = (int(fields[11]) + int(fields[12])) / ticks
        # RSS in its parts: anonymous memory (the heap, where a leak would show), the pages of
        # mapped files (the program's and Qt's code, paged in as code paths first run) and
        # shared memory (the sound server's buffers).
        entry = {"minute": minute, "rss_kb": int(status["VmRSS"][0]), "rss_anon_kb": int(status["RssAnon"][0]),
                 "rss_file_kb": int(status["RssFile"][0]), "rss_shmem_kb": int(status["RssShmem"][0]),
                 "fds": len(os.listdir("/proc/%d/fd" % pid)),
                 "threads": int(status["Threads"][0]), "cpu_s": round(cpu, 2),
                 "wall_s": round(time.monotonic() - self.started, 1)}
        self.samples.append(entry)
        log("sample %s" % entry)

    # ---- faults -----------------------------------------------------------------------------
    def fault_usb(self):
        os.unlink(self.plug)
        time.sleep(self.rng.uniform(1.5, 4))
        open(self.plug, "w").close()
        self.follows_music("usb-replug")

    def fault_olad(self):
        self.stop("olad", self.rng.choice([signal.SIGTERM, signal.SIGKILL]))
        time.sleep(self.rng.uniform(1, 3))
        self.start_olad()
        self.follows_music("olad-restart")

    def fault_pulse(self):
        self.music_stop()
        self.stop("pulse", self.rng.choice([signal.SIGTERM, signal.SIGKILL]))
        time.sleep(self.rng.uniform(1, 3))
        self.start_pulse()
        self.follows_music("sound-server")

    def fault_sink(self):
        self.sink = "soak_b" if self.sink == "soak_a" else "soak_a"
        self.music_stop()
        self.pactl("set-default-sink", self.sink)
        self.pactl("set-default-source", self.sink + ".monitor")
        self.follows_music("default-sink")

    def fault_window(self):
        ok = self.show_window()
        time.sleep(self.rng.uniform(1, 4))
        ok = self.hide_window() and ok
        if not ok:
            self.failures.append("window: show or hide did not work")
        self.follows_music("window")

    def fault_language(self):
        ok = self.show_window() and self.pick_from_list(LANGUAGE_COMBO, [self.rng.choice(["Down", "Up"]), "Return"])
        self.hide_window()
        if not ok:
            self.failures.append("language: the window's list could not be reached")
        self.follows_music("language")

    def fault_effect_file(self):
        content = self.effects[self.rng.randrange(2)]
        temporary = os.path.join(self.run_dir, ".effect.sdu.swap")
        with open(temporary, "wb") as f:
            f.write(content)
        os.replace(temporary, os.path.join(self.run_dir, "effect.sdu"))
        ok = self.show_window() and self.pick_from_list(EFFECT_COMBO, [self.rng.choice(["Down", "Up"]), "Return"])
        self.hide_window()
        if not ok:
            self.failures.append("effect file: the window's list could not be reached")
        self.follows_music("effect-file")

    # ---- the run ----------------------------------------------------------------------------
    def soak(self):
        kinds = {"usb": self.fault_usb, "olad": self.fault_olad, "sound-server": self.fault_pulse,
                 "sink": self.fault_sink, "window": self.fault_window, "language": self.fault_language,
                 "effect-file": self.fault_effect_file}
        faults = [kinds[name] for name in self.args.faults.split(",") if name]
        # The first sample once start-up has settled: the capture and the engine run, music plays.
        self.music_start()
        time.sleep(10)
        self.started = time.monotonic()
        end = self.started + self.args.minutes * 60
        self.sample(0)
        next_sample = self.started + 60
        next_hotkey = self.started + self.rng.uniform(2, 6)
        next_fault = self.started + 20
        music_switch = self.started + self.rng.uniform(10, 60)
        self.music_start()
        fault_index = 0
        while time.monotonic() < end:
            now = time.monotonic()
            if self.program.poll() is not None:
                self.failures.append("the program ended with %s" % self.program.returncode)
                return
            if now >= music_switch:
                if self.music_on:
                    self.music_stop()
                    music_switch = now + self.rng.uniform(5, 30)
                else:
                    self.music_start()
                    music_switch = now + self.rng.uniform(10, 60)
            if self.args.hotkeys and now >= next_hotkey:
                self.hotkey(self.rng.choice(["F6", "F7", "F8", "F8"]))
                next_hotkey = time.monotonic() + self.rng.uniform(2, 6)
            if faults and now >= next_fault:
                faults[fault_index % len(faults)]()
                fault_index += 1
                next_fault = time.monotonic() + self.args.fault_period * self.rng.uniform(0.7, 1.3)
            if now >= next_sample:
                self.sample(len(self.samples))
                next_sample += 60
            time.sleep(0.1)
        self.sample(len(self.samples))

    def exit_and_check(self):
        """The tray menu's Exit; then every device off and every preference file whole."""
        self.music_stop()
        icon = self.tray_icon()
        if icon is not None:
            self.click(icon["X"] + icon["WIDTH"] // 2, icon["Y"] + icon["HEIGHT"] // 2, 3)
            time.sleep(0.7)
            self.x("xdotool", "key", "Up", "Return")
        try:
            code = self.program.wait(20)
        except subprocess.TimeoutExpired:
            self.failures.append("Exit from the tray menu did not end the program")
            self.program.terminate()
            code = self.program.wait(20)
        if code != 0:
            self.failures.append("exit code %s" % code)
        usb = self.lines(self.usb_log)[-3:]
        lpt = self.lines(self.lpt_log)[-2:]
        dmx = self.dmx()
        log("at exit: usb %s lpt %s dmx %s" % (usb, lpt, dmx))
        if usb != USB_OFF:
            self.failures.append("usb not off at exit: %s" % usb)
        if lpt != LPT_OFF:
            self.failures.append("lpt not off at exit: %s" % lpt)
        if dmx != [0] * DMX_CHANNELS:
            self.failures.append("dmx not off at exit: %s" % dmx)
        for name in ["setting.dat"] + [p + ".patt" for p in PRESETS]:
            problem = preference_problem(os.path.join(self.run_dir, name))
            if problem:
                self.failures.append("%s: %s" % (name, problem))
        leftovers = [n for n in os.listdir(self.run_dir) if n.startswith(".") and n.endswith(".tmp")]
        if leftovers:
            self.failures.append("temporary files left: %s" % leftovers)

    def crash_drill(self, rounds):
        """Each way to die, `rounds` times: the seconds from the signal until every output was dark."""
        drill = {}
        for name, sig in (("SIGSEGV", signal.SIGSEGV), ("SIGABRT", signal.SIGABRT), ("SIGKILL", signal.SIGKILL)):
            times = []
            for _ in range(rounds):
                self.start_program()
                self.music_start()
                if self.mode == 0:
                    self.hotkey("F7")
                self.truncate_logs()
                if not self.wait(lambda: self.usb_lit() and self.lpt_lit() and any(self.dmx(DMX_BAND_CHANNELS) or []),
                                 20):
                    self.failures.append("crash drill %s: the lamps were never lit" % name)
                killed = time.monotonic()
                self.program.send_signal(sig)
                self.program.wait(20)
                dark = lambda: (self.lines(self.usb_log)[-3:] == USB_OFF and self.lines(self.lpt_log)[-2:] == LPT_OFF
                                and self.dmx() == [0] * DMX_CHANNELS)
                if self.wait(dark, 10, 0.01):
                    times.append(round(time.monotonic() - killed, 3))
                else:
                    self.failures.append("crash drill %s: not dark within 10 s" % name)
                self.music_stop()
                # The guardian and its lights-off run end by themselves before the next start.
                self.wait(lambda: not self.processes_in_run_folder(), 10)
            drill[name] = times
            log("crash drill %s: dark after %s s" % (name, times))
        return drill

    def processes_in_run_folder(self):
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    if os.readlink("/proc/%s/cwd" % entry) == self.run_dir:
                        found.append(int(entry))
                except OSError:
                    pass
        return found


def _sin(x):
    return math.sin(2 * math.pi * x)


def preference_problem(path):
    """None when the file parses as a preference file written by the program (CR LF lines of
    `key = value`, `; comment` or `[group]`); else what is wrong."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as error:
        return str(error)
    if not data:
        return "empty"
    if not data.endswith(b"\r\n"):
        return "does not end with CR LF"
    for line in data[:-2].split(b"\r\n"):
        if line and not (line.startswith(b";") or line.startswith(b"[") or b" = " in line):
            return "line %r" % line[:40]
    return None


def summary(soak, drill):
    samples = soak.samples
    figures = {"minutes": soak.args.minutes, "samples": samples, "faults": soak.faults, "counts": soak.counts,
               "crash_drill": drill, "failures": soak.failures}
    if len(samples) >= 2:
        first, last = samples[0], samples[-1]
        hours = (last["wall_s"] - first["wall_s"]) / 3600 or 1
        figures["rss_growth_kb_per_hour"] = round((last["rss_kb"] - first["rss_kb"]) / hours)
        figures["rss_anon_growth_kb_per_hour"] = round((last["rss_anon_kb"] - first["rss_anon_kb"]) / hours)
        # From minute 5 on: by then every kind of fault has run once and the window, its
        # lists and the texts of another language have been made, which costs memory once.
        warm = next((s for s in samples if s["minute"] == 5), None)
        if warm is not None and last["minute"] >= 15:
            warm_hours = (last["wall_s"] - warm["wall_s"]) / 3600
            figures["rss_growth_kb_per_hour_after_minute_5"] = round((last["rss_kb"] - warm["rss_kb"]) / warm_hours)
            figures["rss_anon_growth_kb_per_hour_after_minute_5"] = round(
                (last["rss_anon_kb"] - warm["rss_anon_kb"]) / warm_hours)
        figures["cpu_percent"] = round(100 * (last["cpu_s"] - first["cpu_s"]) / (last["wall_s"] - first["wall_s"]), 2)
        figures["fds"] = [first["fds"], last["fds"], min(s["fds"] for s in samples), max(s["fds"] for s in samples)]
        figures["threads"] = [first["threads"], last["threads"], min(s["threads"] for s in samples),
                              max(s["threads"] for s in samples)]
        figures["rss_kb"] = [first["rss_kb"], last["rss_kb"], max(s["rss_kb"] for s in samples)]
        figures["rss_anon_kb"] = [first["rss_anon_kb"], last["rss_anon_kb"], max(s["rss_anon_kb"] for s in samples)]
    recovered = [f["recovered_s"] for f in soak.faults if f["recovered_s"] is not None]
    figures["faults_injected"] = len(soak.faults)
    figures["faults_recovered_within_target"] = sum(1 for t in recovered if t <= RECOVERY_TARGET_S)
    figures["slowest_recovery_s"] = max(recovered) if recovered else None
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("minutes", type=float, nargs="?", default=60)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--fault-period", type=float, default=40, help="seconds between faults, on average")
    parser.add_argument("--faults", default="usb,olad,sound-server,sink,window,language,effect-file",
                        help="the kinds of fault, in turn (empty: none)")
    parser.add_argument("--no-hotkeys", dest="hotkeys", action="store_false", help="press no hotkeys")
    parser.add_argument("--crash-drill", type=int, default=0, help="rounds of each way to die after the soak")
    parser.add_argument("--figures", help="write the figures as JSON to this file")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    soak = Soak(args)
    drill = {}
    try:
        soak.make_run_folder()
        soak.make_music()
        soak.start_xvfb()
        soak.start_pulse()
        soak.start_olad()
        soak.start_program()
        log("soak of %s minutes in %s" % (args.minutes, soak.work))
        soak.soak()
        if soak.program.poll() is None:
            soak.exit_and_check()
        if args.crash_drill > 0:
            drill = soak.crash_drill(args.crash_drill)
    except Exception as error:  # every failure ends in the figures and the exit code
        traceback.print_exc()
        soak.failures.append("soak stopped: %r" % error)
    finally:
        soak.stop_all()
        figures = summary(soak, drill)
        print(json.dumps({k: v for k, v in figures.items() if k not in ("samples", "faults")}, indent=1))
        if args.figures:
            with open(args.figures, "w") as f:
                json.dump(figures, f, indent=1)
        if not args.keep:
            shutil.rmtree(soak.work, ignore_errors=True)
    if soak.failures:
        print("soak FAILED:\n  " + "\n  ".join(soak.failures))
        return 1
    print("soak passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
