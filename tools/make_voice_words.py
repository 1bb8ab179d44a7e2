#!/usr/bin/env python3
"""Speaks the voice message words into WAV files: make_voice_words.py FOLDER STAMP.

Every word is spoken by espeak-ng, converted by sox to 22050 Hz 16-bit mono with the silence
at both ends cut, and written with a canonical 44-byte header, so that all words share the
header of "0". Without espeak-ng or sox no folder is made (the program then stays silent);
the stamp file is written either way so the build goes on.
"""
import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import tempfile

RATE = 22050


def words():
    spoken = {str(n): str(n) for n in range(75)}
    spoken.update({"overload": "overload", "start": "start", "stop": "stop", "point": "point"})
    units = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
    for h in range(1, 10):
        spoken[str(h * 100)] = units[h - 1] + " hundred"
    for t in range(2, 10):
        spoken[str(t * 10)] = str(t * 10)
    return spoken


def canonical(data):
    """The samples of a PCM WAV file behind a 44-byte header."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        name, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if name == b"fmt ":
            fmt = body[:16]
        elif name == b"data":
            samples = body
            break
        at += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError("no fmt or data chunk")
    tag, channels, rate, _, align, bits = struct.unpack("<HHIIHH", fmt)
    if (tag, channels, rate, align, bits) != (1, 1, RATE, 2, 16):
        raise ValueError("unexpected format %r" % ((tag, channels, rate, align, bits),))
    samples = samples[:len(samples) - len(samples) % 2]
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack("<I", 16) + fmt
    return header + b"data" + struct.pack("<I", len(samples)) + samples


def speak(name, text, folder, work):
    raw = os.path.join(work, name + "_espeak.wav")
    converted = os.path.join(work, name + "_sox.wav")
    subprocess.run(["espeak-ng", "-v", "en", "-s", "160", "-w", raw, text], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    trim = ["silence", "1", "0.01", "0.3%"]
    subprocess.run(["sox", raw, "-r", str(RATE), "-b", "16", "-c", "1", "-e", "signed-integer", converted,
                    *trim, "reverse", *trim, "reverse", "pad", "0.02", "0.04", "norm", "-3"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(converted, "rb") as f:
        image = canonical(f.read())
    with open(os.path.join(folder, name + ".wav"), "wb") as f:
        f.write(image)


def main():
    folder, stamp = sys.argv[1], sys.argv[2]
    missing = [tool for tool in ("espeak-ng", "sox") if shutil.which(tool) is None]
    if missing:
        print("voice message words not made: %s not installed" % " and ".join(missing))
        shutil.rmtree(folder, ignore_errors=True)
    else:
        partial = folder + ".part"
        shutil.rmtree(partial, ignore_errors=True)
        os.makedirs(partial)
        with tempfile.TemporaryDirectory() as work:
            with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
                jobs = [pool.submit(speak, name, text, partial, work) for name, text in words().items()]
                for job in jobs:
                    job.result()
        shutil.rmtree(folder, ignore_errors=True)
        os.rename(partial, folder)
    with open(stamp, "w") as f:
        f.write("made\n" if not missing else "skipped\n")


if __name__ == "__main__":
    main()
