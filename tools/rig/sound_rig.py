#!/usr/bin/python3
"""Feeds the rig's pipe source and drains its pipe sink, both at real-time pace.

The pipe source consumes whatever is written into its FIFO, so this process writes
48000 Hz 16-bit stereo continuously (silence unless told otherwise) and the source
never starves. The pipe sink writes into another FIFO; this process always drains
it and, on request, copies what the sink plays into a file.

Control: a client writes one command line into CTL/<name>.cmd (written as .tmp and
renamed, so it is never read half-written); the reply appears as CTL/<name>.done
once the command has taken effect. See tools/rig/README.md for the commands.
"""
import array
import fcntl
import math
import os
import select
import signal
import struct
import sys
import termios
import time
import wave

RATE = 48000
CHANNELS = 2
FRAME_BYTES = 4
CHUNK_FRAMES = RATE // 100          # 10 ms; 1920 bytes, below PIPE_BUF, so writes are atomic
LEAD_FRAMES = 2 * CHUNK_FRAMES      # how far the FIFO may run ahead of the clock
MAX_BEHIND_FRAMES = RATE // 5       # after a stall, skip ahead instead of flooding
# The pipe source reads its FIFO only while someone records; meanwhile the FIFO would fill
# with old signal that a new recording then gets first. Keep at most this much queued.
MAX_QUEUED_BYTES = RATE // 10 * FRAME_BYTES

SILENCE_CHUNK = bytes(CHUNK_FRAMES * FRAME_BYTES)


class Silence:
    def describe(self):
        return "silence"

    def next_chunk(self):
        return SILENCE_CHUNK


class Sine:
    def __init__(self, freq_l, amp_l, freq_r, amp_r):
        self.params = (freq_l, amp_l, freq_r, amp_r)
        self.step = (2 * math.pi * freq_l / RATE, 2 * math.pi * freq_r / RATE)
        self.amp = (amp_l, amp_r)
        self.frame = 0

    def describe(self):
        return "sine %g %g %g %g" % self.params

    def next_chunk(self):
        # Phase from the absolute frame number, so it never drifts over long runs.
        out = array.array("h", bytes(CHUNK_FRAMES * FRAME_BYTES))
        (sl, sr), (al, ar) = self.step, self.amp
        f0 = self.frame
        for i in range(CHUNK_FRAMES):
            n = f0 + i
            out[2 * i] = int(round(al * math.sin(sl * n)))
            out[2 * i + 1] = int(round(ar * math.sin(sr * n)))
        self.frame += CHUNK_FRAMES
        if sys.byteorder != "little":
            out.byteswap()
        return out.tobytes()


class FilePlayback:
    def __init__(self, path, data, loop):
        self.path, self.data, self.loop = path, data, loop
        self.pos = 0

    def finished(self):
        return not self.loop and self.pos >= len(self.data)

    def describe(self):
        state = "looping" if self.loop else ("ended" if self.finished() else "playing")
        return "file %s %s" % (state, self.path)

    def next_chunk(self):
        want = CHUNK_FRAMES * FRAME_BYTES
        out = bytearray()
        while len(out) < want:
            if self.pos >= len(self.data):
                if not self.loop or not self.data:
                    break
                self.pos = 0
            take = self.data[self.pos:self.pos + want - len(out)]
            out += take
            self.pos += len(take)
        out += bytes(want - len(out))
        return bytes(out)


def unix_path(path, prefix):
    """Accepts a Unix path or a Windows path of the rig's Wine prefix (C:\\..., Z:\\...)."""
    if len(path) >= 3 and path[1] == ":" and path[2] in "\\/":
        drive = os.path.join(prefix, "dosdevices", path[0].lower() + ":")
        rest = path[3:].replace("\\", "/")
        return os.path.join(os.path.realpath(drive), rest)
    return path


def load_signal_file(path):
    """WAV (16-bit PCM, 48000 Hz, mono or stereo) or raw s16le 48000 Hz stereo."""
    with open(path, "rb") as f:
        head = f.read(4)
    if head != b"RIFF":
        with open(path, "rb") as f:
            data = f.read()
        return data[:len(data) - len(data) % FRAME_BYTES]
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getframerate() != RATE or w.getnchannels() not in (1, 2):
            raise ValueError("need 16-bit %d Hz mono or stereo, got %d-bit %d Hz %d channels"
                             % (RATE, 8 * w.getsampwidth(), w.getframerate(), w.getnchannels()))
        frames = w.readframes(w.getnframes())
        if w.getnchannels() == 2:
            return frames
    mono = array.array("h", frames)
    stereo = array.array("h", bytes(2 * len(frames)))
    stereo[0::2] = mono
    stereo[1::2] = mono
    return stereo.tobytes()


class Rig:
    def __init__(self, source_fifo, sink_fifo, ctl_dir, prefix):
        # O_RDWR on a FIFO never blocks at open and never sees EOF, whatever the other side does.
        self.source_fd = os.open(source_fifo, os.O_RDWR | os.O_NONBLOCK)
        self.sink_fd = os.open(sink_fifo, os.O_RDWR | os.O_NONBLOCK)
        self.ctl_dir = ctl_dir
        self.prefix = prefix
        self.signal = Silence()
        self.capture = None
        self.capture_path = None
        self.capture_bytes = 0
        self.dropped_chunks = 0

    # --- commands -------------------------------------------------------------------------
    def run_command(self, line):
        words = line.split()
        if not words:
            return "error empty command"
        if words[0] == "feed":
            return self.feed(words[1:], line)
        if words[0] == "sink":
            return self.sink(words[1:], line)
        if words[0] == "status":
            return self.status()
        return "error unknown command " + words[0]

    def feed(self, args, line):
        if args == ["silence"]:
            self.signal = Silence()
        elif args and args[0] == "sine" and len(args) in (3, 5):
            try:
                v = [float(a) for a in args[1:]]
            except ValueError:
                return "error sine needs numbers"
            if len(v) == 2:
                v += v
            if any(abs(a) > 32767 for a in v[1::2]) or any(f < 0 or f >= RATE / 2 for f in v[0::2]):
                return "error sine frequency must be 0..%d Hz, amplitude 0..32767" % (RATE // 2)
            self.signal = Sine(*v)
        elif len(args) >= 2 and args[0] == "file":
            # The path is the rest of the line (it may hold blanks), less a final "loop".
            path = line.split(None, 2)[2]
            loop = args[-1] == "loop" and len(args) > 2
            if loop:
                path = path[:path.rstrip().rfind(" ")].rstrip()
            path = unix_path(path, self.prefix)
            try:
                data = load_signal_file(path)
            except (OSError, ValueError, EOFError, wave.Error, struct.error) as e:
                return "error %s: %s" % (path, e)
            self.signal = FilePlayback(path, data, loop)
        else:
            return "error usage: feed silence | feed sine FREQ AMP [FREQ_R AMP_R] | feed file PATH [loop]"
        self.discard_queued(0)  # the new signal is the next thing a recording gets
        return "ok " + self.signal.describe()

    def sink(self, args, line):
        if len(args) >= 2 and args[0] == "record":
            self.close_capture()
            path = unix_path(line.split(None, 2)[2], self.prefix)
            try:
                self.capture = open(path, "wb")
            except OSError as e:
                return "error %s: %s" % (path, e)
            self.capture_path, self.capture_bytes = path, 0
            self.drain_sink(discard=True)  # what is queued now was played before the command
            return "ok recording " + path
        if args == ["stop"]:
            if self.capture is None:
                return "error not recording"
            written = self.capture_bytes
            self.close_capture()
            return "ok %d" % written
        return "error usage: sink record PATH | sink stop"

    def status(self):
        sink = "recording %d" % self.capture_bytes if self.capture else "idle"
        return "ok feed=%s; sink=%s; dropped=%d" % (self.signal.describe(), sink, self.dropped_chunks)

    def close_capture(self):
        if self.capture is not None:
            self.capture.close()
        self.capture, self.capture_path = None, None

    def poll_commands(self):
        try:
            names = sorted(n for n in os.listdir(self.ctl_dir) if n.endswith(".cmd"))
        except FileNotFoundError:
            return
        for name in names:
            path = os.path.join(self.ctl_dir, name)
            try:
                with open(path, "r", encoding="utf-8", errors="replace") as f:
                    line = f.read().strip()
                os.unlink(path)
            except OSError:
                continue
            reply = self.run_command(line)
            base = path[:-4]
            with open(base + ".reply-tmp", "w") as f:
                f.write(reply + "\n")
            os.rename(base + ".reply-tmp", base + ".done")
            log("%s -> %s" % (line, reply))

    # --- streaming ------------------------------------------------------------------------
    def drain_sink(self, discard=False):
        while True:
            try:
                data = os.read(self.sink_fd, 65536)
            except BlockingIOError:
                return
            if not data:
                return
            if self.capture is not None and not discard:
                self.capture.write(data)
                self.capture_bytes += len(data)

    def queued_bytes(self):
        buf = array.array("i", [0])
        fcntl.ioctl(self.source_fd, termios.FIONREAD, buf)
        return buf[0]

    def discard_queued(self, keep):
        # Our descriptor is also open for reading: reading takes the oldest bytes.
        excess = self.queued_bytes() - keep
        excess -= excess % FRAME_BYTES
        while excess > 0:
            try:
                excess -= len(os.read(self.source_fd, excess))
            except BlockingIOError:
                return

    def write_chunk(self):
        self.discard_queued(MAX_QUEUED_BYTES)
        try:
            os.write(self.source_fd, self.signal.next_chunk())
        except BlockingIOError:
            # Nobody consumes the source (sound server stalled): drop, keep the clock.
            self.dropped_chunks += 1

    def serve(self):
        start = time.monotonic()
        written = 0
        while True:
            self.poll_commands()
            due = int((time.monotonic() - start) * RATE) + LEAD_FRAMES
            if due - written > MAX_BEHIND_FRAMES:
                written = due - LEAD_FRAMES
            while written + CHUNK_FRAMES <= due:
                self.write_chunk()
                written += CHUNK_FRAMES
            wait = (written + CHUNK_FRAMES - LEAD_FRAMES) / RATE - (time.monotonic() - start)
            ready, _, _ = select.select([self.sink_fd], [], [], max(0.0, min(wait, 0.01)))
            if ready:
                self.drain_sink()


def log(text):
    sys.stderr.write("%s %s\n" % (time.strftime("%H:%M:%S"), text))
    sys.stderr.flush()


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: sound_rig.py SOURCE_FIFO SINK_FIFO CONTROL_DIR WINEPREFIX")
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    rig = Rig(*sys.argv[1:])
    open(os.path.join(sys.argv[3], "ready"), "w").close()
    log("serving")
    try:
        rig.serve()
    finally:
        rig.close_capture()


if __name__ == "__main__":
    main()
