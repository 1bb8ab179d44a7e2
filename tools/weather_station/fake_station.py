#!/usr/bin/env python3
"""A stand-in weather instrument on a pty pair, one end linked as a COM port of a Wine prefix.

  fake_station.py MODEL COM_NUMBER [--ready FILE] [--stop FILE] [--lifetime SECONDS]

MODEL "davis": answers the wake-up LF with LF CR, "LOOP 1" with ACK and a 99-byte LOOP packet
(CRC-CCITT, high byte first) and "TEST" with "TEST". MODEL "kestrel": answers "O" CR with the
echo and a data line, "I?" CR with a status line. Each answer carries new values (the
temperature climbs by a tenth each time). The link is $WINEPREFIX/dosdevices/comN; the ready
file is written once it is in place and removed at the end. Ends when the stop file appears, after the lifetime, or
when socat ends.
"""
import os
import struct
import subprocess
import sys
import time


def crc_ccitt(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def loop_packet(count):
    p = bytearray(99)
    p[0:4] = b"LOOP"
    p[4] = 0
    struct.pack_into("<H", p, 7, 29921)             # inHg x 1000
    struct.pack_into("<h", p, 9, 705)               # inside, tenths of F
    p[11] = 40                                      # inside humidity
    struct.pack_into("<h", p, 12, 500 + count)      # outside, tenths of F
    p[14] = 10                                      # mph
    struct.pack_into("<H", p, 16, 270)
    for i in range(18, 25):
        p[i] = 255
    p[33] = 85                                      # outside humidity
    for i in range(34, 41):
        p[i] = 255
    struct.pack_into("<H", p, 41, 30)               # rain clicks per hour
    p[43] = 255
    struct.pack_into("<H", p, 44, 32767)
    p[95] = 0x0A
    p[96] = 0x0D
    struct.pack_into(">H", p, 97, crc_ccitt(bytes(p[:97])))
    return bytes(p)


def kestrel_line(count):
    temperature = 21.5 + count / 10.0
    return ("4500,1.2,%.1f,45.3,1013.2,270\r\n" % temperature).encode()


def main():
    model = sys.argv[1]
    com = int(sys.argv[2])
    args = sys.argv[3:]
    ready = stop = None
    lifetime = 300.0
    while args:
        key, value = args[0], args[1]
        args = args[2:]
        if key == "--ready":
            ready = value
        elif key == "--stop":
            stop = value
        elif key == "--lifetime":
            lifetime = float(value)
    prefix = os.environ["WINEPREFIX"]
    folder = os.path.join(prefix, "dosdevices")
    base = os.path.join(folder, ".weather_station_%d" % com)
    ours, theirs = base + ".station", base + ".port"
    for path in (ours, theirs):
        if os.path.lexists(path):
            os.unlink(path)
    socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + ours, "pty,raw,echo=0,link=" + theirs],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while not (os.path.exists(ours) and os.path.exists(theirs)):
        if time.time() > deadline or socat.poll() is not None:
            sys.exit("socat did not make the pty pair")
        time.sleep(0.05)
    link = os.path.join(folder, "com%d" % com)
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(os.path.realpath(theirs), link)
    fd = os.open(ours, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    if ready:
        with open(ready + ".tmp", "w") as f:
            f.write("ok\n")
        os.rename(ready + ".tmp", ready)

    received = b""
    count = 0
    end = time.time() + lifetime
    try:
        while time.time() < end and socat.poll() is None and not (stop and os.path.exists(stop)):
            try:
                chunk = os.read(fd, 4096)
            except BlockingIOError:
                chunk = b""
            if not chunk:
                time.sleep(0.02)
                continue
            received += chunk
            while True:
                if model == "davis":
                    if received.startswith(b"LOOP 1\n"):
                        received = received[7:]
                        count += 1
                        os.write(fd, b"\x06" + loop_packet(count))
                    elif received.startswith(b"TEST\n"):
                        received = received[5:]
                        os.write(fd, b"\n\rTEST\n\r")
                    elif received.startswith(b"\n"):
                        received = received[1:]
                        os.write(fd, b"\n\r")
                    elif b"\n" in received:
                        received = received[received.index(b"\n") + 1:]
                    else:
                        break
                else:
                    if received.startswith(b"O\r"):
                        received = received[2:]
                        count += 1
                        os.write(fd, b"O\r\n" + kestrel_line(count))
                    elif received.startswith(b"I?\r"):
                        received = received[3:]
                        os.write(fd, b"I?\r\nStatus: OK 4500\r\n")
                    elif b"\r" in received:
                        received = received[received.index(b"\r") + 1:]
                    else:
                        break
    finally:
        if os.path.lexists(link):
            os.unlink(link)
        if ready and os.path.exists(ready):
            os.unlink(ready)
        socat.terminate()
        socat.wait()


if __name__ == "__main__":
    main()
