#!/usr/bin/env python3
"""Writes a mono 16-bit WAV of silence with tone bursts, for feeding the rig's sound source.

    make_test_signal.py OUT.wav RATE SECONDS START:LENGTH:FREQ:AMP ...

START and LENGTH in seconds, FREQ in Hz, AMP the peak in sample units (0..32767). Each burst
has 2 ms raised-cosine edges, so that a tone below a trigger band does not click into it.
"""
import math
import struct
import sys
import wave

EDGE_SECONDS = 0.002


def make_samples(rate, seconds, bursts):
    samples = [0] * int(seconds * rate)
    edge = EDGE_SECONDS * rate
    for start, length, freq, amp in bursts:
        first, count = int(start * rate), int(length * rate)
        for i in range(count):
            if first + i >= len(samples):
                break
            gain = 1.0
            from_end = count - 1 - i
            if i < edge:
                gain = 0.5 - 0.5 * math.cos(math.pi * i / edge)
            if from_end < edge:
                gain = 0.5 - 0.5 * math.cos(math.pi * from_end / edge)
            samples[first + i] = round(amp * gain * math.sin(2 * math.pi * freq * i / rate))
    return samples


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    out, rate, seconds = argv[0], int(argv[1]), float(argv[2])
    bursts = [tuple(float(x) for x in burst.split(":")) for burst in argv[3:]]
    samples = make_samples(rate, seconds, bursts)
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main(sys.argv[1:])
