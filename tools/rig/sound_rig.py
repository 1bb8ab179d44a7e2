#!/usr/bin/python3
"""Feeds the rig's pipe source and drains its pipe sink, both at real-time pace.

The pipe source consumes whatever is written into its FIFO, so this process writes
continuously (silence unless told otherwise) and the source never starves. The source
runs at 48000 Hz 16-bit stereo until a "source" command loads it with another rate,
channel count and sample format. The pipe sink writes into another FIFO; this process always drains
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
import subprocess
import sys
import termios
import time
import wave

from rig_files import publish, retried

PIPE_BUF = 4096                     # writes up to this size into a FIFO are atomic
# No 3-byte format: the pipe source reads its FIFO in PIPE_BUF pieces and aborts the sound
# server on a piece that is not whole frames. A 24-bit device is fed from s32le samples whose
# low byte is 0; the server's conversion to 24 bits is then exact.
FORMATS = {"s16le": 2, "s32le": 4}
SINK_FRAME_BYTES = 4                # the pipe sink: s16le stereo


class SourceFormat:
    """Rate, channels and sample width of the pipe source, and the chunk sizes they give."""

    def __init__(self, rate=48000, channels=2, name="s16le"):
        self.rate, self.channels, self.name = rate, channels, name
        self.sample_bytes = FORMATS[name]
        self.frame_bytes = channels * self.sample_bytes
        self.chunk_frames = rate // 100              # 10 ms
        self.lead_frames = 2 * self.chunk_frames     # how far the FIFO may run ahead of the clock
        self.max_behind_frames = 2 * rate            # after a longer stall, skip ahead instead of flooding
        # The pipe source reads its FIFO only while someone records; meanwhile the FIFO would
        # fill with old signal that a new recording then gets first. While nobody reads, keep
        # at most this queued; while the source reads, a sound server held up for up to two seconds
        # loses nothing.
        self.max_queued_bytes = rate // 10 * self.frame_bytes
        # Signal not yet taken by the FIFO (full while the sound server lags) waits up to this.
        self.max_pending_bytes = 2 * rate * self.frame_bytes
        self.chunk_bytes = self.chunk_frames * self.frame_bytes
        # Pieces written at once: whole frames, atomic, so the source never sees half a frame.
        self.piece_bytes = PIPE_BUF // self.frame_bytes * self.frame_bytes

    def describe(self):
        return "%d %d %s" % (self.rate, self.channels, self.name)

    def pack(self, samples):
        """Interleaved integer samples as little-endian bytes of this width."""
        if self.sample_bytes == 2:
            out = array.array("h", samples)
        else:
            out = array.array("i", samples)
        if sys.byteorder != "little":
            out.byteswap()
        raw = out.tobytes()
        if self.sample_bytes != 3:
            return raw
        packed = bytearray(len(samples) * 3)
        for b in range(3):
            packed[b::3] = raw[b::4]
        return bytes(packed)


class Silence:
    def __init__(self, fmt):
        self.chunk = bytes(fmt.chunk_bytes)

    def describe(self):
        return "silence"

    def next_chunk(self):
        return self.chunk


class Sine:
    def __init__(self, fmt, freq_l, amp_l, freq_r, amp_r):
        self.fmt = fmt
        self.params = (freq_l, amp_l, freq_r, amp_r)
        self.step = (2 * math.pi * freq_l / fmt.rate, 2 * math.pi * freq_r / fmt.rate)
        self.amp = (amp_l, amp_r)
        self.frame = 0

    def describe(self):
        return "sine %g %g %g %g" % self.params

    def next_chunk(self):
        # Phase from the absolute frame number, so it never drifts over long runs.
        frames, channels = self.fmt.chunk_frames, self.fmt.channels
        (sl, sr), (al, ar) = self.step, self.amp
        out = [0] * (frames * channels)
        f0 = self.frame
        for i in range(frames):
            n = f0 + i
            out[channels * i] = int(round(al * math.sin(sl * n)))
            if channels > 1:
                out[channels * i + 1] = int(round(ar * math.sin(sr * n)))
        self.frame += frames
        return self.fmt.pack(out)


class FilePlayback:
    def __init__(self, fmt, path, data, loop):
        self.fmt = fmt
        self.path, self.data, self.loop = path, data, loop
        self.pos = 0

    def finished(self):
        return not self.loop and self.pos >= len(self.data)

    def describe(self):
        state = "looping" if self.loop else ("ended" if self.finished() else "playing")
        return "file %s %s" % (state, self.path)

    def next_chunk(self):
        want = self.fmt.chunk_bytes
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


def load_signal_file(path, fmt):
    """Raw samples in the source's format, or a WAV file of the source's rate and width with
    its channel count or, on a 16-bit stereo source, one channel."""
    with open(path, "rb") as f:
        head = f.read(4)
    if head != b"RIFF":
        with open(path, "rb") as f:
            data = f.read()
        return data[:len(data) - len(data) % fmt.frame_bytes]
    with wave.open(path, "rb") as w:
        width, rate, channels = w.getsampwidth(), w.getframerate(), w.getnchannels()
        mono_ok = fmt.sample_bytes == 2 and fmt.channels == 2 and channels == 1
        if width != fmt.sample_bytes or rate != fmt.rate or (channels != fmt.channels and not mono_ok):
            raise ValueError("need %d-bit %d Hz with %d channels, got %d-bit %d Hz %d channels"
                             % (8 * fmt.sample_bytes, fmt.rate, fmt.channels, 8 * width, rate,
                                channels))
        frames = w.readframes(w.getnframes())
        if not mono_ok:
            return frames
    mono = array.array("h", frames)
    stereo = array.array("h", bytes(2 * len(frames)))
    stereo[0::2] = mono
    stereo[1::2] = mono
    return stereo.tobytes()


def open_source_fifo(path):
    # O_RDWR on a FIFO never blocks at open and never sees EOF, whatever the other side does.
    fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)
    # Room for more than the queue limit at the highest rates (the default 64 KiB is 40 ms of
    # 192 kHz 32-bit stereo), so that a sound server that lags a little loses nothing.
    try:
        fcntl.fcntl(fd, getattr(fcntl, "F_SETPIPE_SZ", 1031), 1 << 20)
    except OSError:
        pass
    return fd


class Rig:
    def __init__(self, source_fifo, sink_fifo, ctl_dir, prefix):
        self.source_fd = open_source_fifo(source_fifo)
        self.sink_fd = os.open(sink_fifo, os.O_RDWR | os.O_NONBLOCK)
        self.source_fifo = source_fifo
        self.ctl_dir = ctl_dir
        self.prefix = prefix
        self.fmt = SourceFormat()
        self.restart_clock = False
        self.signal = Silence(self.fmt)
        self.capture = None
        self.capture_path = None
        self.capture_bytes = 0
        self.sink_read = 0  # bytes read from the sink FIFO: a read may end inside a frame
        self.dropped_chunks = 0
        self.lost_frames = 0  # of the current feed: never written, or taken back from the FIFO
        self.pending = bytearray()  # signal due but not yet taken by the FIFO
        self.last_read = time.monotonic()  # when the source last took bytes from the FIFO
        self.fifo_in = 0  # bytes put into the FIFO less those taken back: fifo_in - queued were read
        self.fifo_read = 0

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
        if words[0] == "source":
            return self.source(words[1:])
        return "error unknown command " + words[0]

    def feed(self, args, line):
        if args == ["silence"]:
            self.signal = Silence(self.fmt)
        elif args and args[0] == "sine" and len(args) in (3, 5):
            try:
                v = [float(a) for a in args[1:]]
            except ValueError:
                return "error sine needs numbers"
            if len(v) == 2:
                v += v
            top = (1 << (8 * self.fmt.sample_bytes - 1)) - 1
            if any(abs(a) > top for a in v[1::2]) or any(f < 0 or f >= self.fmt.rate / 2 for f in v[0::2]):
                return "error sine frequency must be 0..%d Hz, amplitude 0..%d" % (self.fmt.rate // 2, top)
            self.signal = Sine(self.fmt, *v)
        elif len(args) >= 2 and args[0] == "file":
            # The path is the rest of the line (it may hold blanks), less a final "loop".
            path = line.split(None, 2)[2]
            loop = args[-1] == "loop" and len(args) > 2
            if loop:
                path = path[:path.rstrip().rfind(" ")].rstrip()
            path = unix_path(path, self.prefix)
            try:
                data = load_signal_file(path, self.fmt)
            except (OSError, ValueError, EOFError, wave.Error, struct.error) as e:
                return "error %s: %s" % (path, e)
            self.signal = FilePlayback(self.fmt, path, data, loop)
        else:
            return "error usage: feed silence | feed sine FREQ AMP [FREQ_R AMP_R] | feed file PATH [loop]"
        self.pending.clear()
        self.discard_queued(0)  # the new signal is the next thing a recording gets
        self.lost_frames = 0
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
        return "ok feed=%s; sink=%s; dropped=%d; lost=%d; source=%s" % (
            self.signal.describe(), sink, self.dropped_chunks, self.lost_frames, self.fmt.describe())

    def source(self, args):
        """Loads the pipe source again with another rate, channel count and format; the feed
        becomes silence. The source keeps its name, so it stays the default."""
        usage = "error usage: source RATE CHANNELS s16le|s32le"
        if len(args) != 3 or args[2] not in FORMATS:
            return usage
        try:
            rate, channels = int(args[0]), int(args[1])
        except ValueError:
            return usage
        if not 1000 <= rate <= 384000 or not 1 <= channels <= 8:
            return "error rate must be 1000..384000 Hz, channels 1..8"
        fmt = SourceFormat(rate, channels, args[2])
        if fmt.describe() == self.fmt.describe():
            self.signal = Silence(fmt)
            return "ok source " + fmt.describe()
        try:
            modules = subprocess.run(["pactl", "list", "short", "modules"], capture_output=True,
                                     text=True, check=True, timeout=10).stdout
            for line in modules.splitlines():
                fields = line.split("\t")
                if len(fields) > 2 and fields[1] == "module-pipe-source" and "source_name=rig_source" in fields[2]:
                    subprocess.run(["pactl", "unload-module", fields[0]], check=True, timeout=10)
            if self.source_fd is not None:
                os.close(self.source_fd)
                self.source_fd = None
            try:
                os.unlink(self.source_fifo)  # the module makes its FIFO itself
            except FileNotFoundError:
                pass  # the unloaded module took its FIFO away itself
            subprocess.run(["pactl", "load-module", "module-pipe-source", "source_name=rig_source",
                            "file=" + self.source_fifo, "format=" + fmt.name, "rate=%d" % rate,
                            "channels=%d" % channels], check=True, capture_output=True, timeout=10)
            subprocess.run(["pactl", "set-default-source", "rig_source"], check=True, timeout=10)
        except (OSError, subprocess.SubprocessError) as e:
            # The feed goes on into whatever source is there now, or waits for the next reload.
            if self.source_fd is None and os.path.exists(self.source_fifo):
                self.source_fd = open_source_fifo(self.source_fifo)
                self.fifo_in = self.fifo_read = 0
            return "error source reload failed: %s" % e
        self.source_fd = open_source_fifo(self.source_fifo)
        self.fifo_in = self.fifo_read = 0
        self.fmt = fmt
        self.signal = Silence(fmt)
        self.pending.clear()
        self.restart_clock = True
        return "ok source " + fmt.describe()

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
            try:
                publish(base + ".reply-tmp", reply + "\n", base + ".done")
            except OSError as e:
                log("%s -> %s, not delivered: %s" % (line, reply, e))
                continue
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
            read = len(data)
            if self.capture is not None and not discard:
                # A recording starts on a whole frame.
                if self.capture_bytes == 0:
                    data = data[-self.sink_read % SINK_FRAME_BYTES:]
                self.capture.write(data)
                self.capture_bytes += len(data)
            self.sink_read += read

    def queued_bytes(self):
        buf = array.array("i", [0])
        fcntl.ioctl(self.source_fd, termios.FIONREAD, buf)
        return buf[0]

    def discard_queued(self, keep):
        # Our descriptor is also open for reading: reading takes the oldest bytes.
        excess = self.queued_bytes() - keep
        excess -= excess % self.fmt.frame_bytes
        while excess > 0:
            try:
                taken = len(os.read(self.source_fd, excess))
            except BlockingIOError:
                return
            excess -= taken
            self.fifo_in -= taken
            self.lost_frames += taken // self.fmt.frame_bytes

    def write_chunk(self):
        if self.source_fd is None:
            return
        fmt = self.fmt
        now = time.monotonic()
        read = self.fifo_in - self.queued_bytes()
        if read > self.fifo_read:
            self.fifo_read, self.last_read = read, now
        if now - self.last_read > 2.0:
            # Nobody records: what waits is old signal.
            self.discard_queued(fmt.max_queued_bytes)
            self.lost_frames += len(self.pending) // fmt.frame_bytes
            self.pending.clear()
        self.pending += self.signal.next_chunk()
        excess = len(self.pending) - fmt.max_pending_bytes
        if excess > 0:
            # The sound server has not read for seconds: the oldest signal goes.
            excess += -excess % fmt.frame_bytes
            del self.pending[:excess]
            self.dropped_chunks += 1
            self.lost_frames += excess // fmt.frame_bytes
        step = fmt.piece_bytes
        while self.pending:
            try:
                written = os.write(self.source_fd, self.pending[:step])
            except BlockingIOError:
                break  # the FIFO is full: the rest waits for the next chunk
            del self.pending[:written]
            self.fifo_in += written

    def serve(self):
        start = time.monotonic()
        written = 0
        while True:
            self.poll_commands()
            fmt = self.fmt
            if self.restart_clock:
                start, written, self.restart_clock = time.monotonic(), 0, False
            due = int((time.monotonic() - start) * fmt.rate) + fmt.lead_frames
            if due - written > fmt.max_behind_frames:
                self.lost_frames += due - fmt.lead_frames - written
                written = due - fmt.lead_frames
            while written + fmt.chunk_frames <= due:
                self.write_chunk()
                written += fmt.chunk_frames
            wait = (written + fmt.chunk_frames - fmt.lead_frames) / fmt.rate - (time.monotonic() - start)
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
    ready = os.path.join(sys.argv[3], "ready")
    retried("cannot write " + ready, lambda: open(ready, "w").close())
    log("serving")
    try:
        rig.serve()
    finally:
        rig.close_capture()


if __name__ == "__main__":
    main()
