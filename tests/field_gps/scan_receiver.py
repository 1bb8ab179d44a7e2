#!/usr/bin/python3
"""A GPS receiver for the port scan: a socat pty pair, one end linked as a COM port of the
Wine prefix ($WINEPREFIX/dosdevices/comN), NMEA sentences written into the other end five
times a second.

    scan_receiver.py MODE COM_NUMBER READY_FILE STOP_FILE

MODE "9600": $GPRMC and $GPGGA, readable only while the line speed that Wine set on its end
(read with termios) is 9600; at any other speed the bytes come out garbled, as from a
receiver at another rate. "gn9600": the same with $GNRMC and $GNGGA only. "any": readable
$GPRMC at every speed. Only one burst waits unread in the port at a time. READY_FILE is
written once the link is in place and removed at the end; the receiver ends when STOP_FILE
appears, after 120 s, or when socat ends. While it lives, the prefix's other COM links (a
fresh prefix links com1 to /dev/ttyS0, which opens and stays silent) are moved aside, so
that a scan meets only this receiver, and put back at the end.
"""
import functools
import os
import subprocess
import sys
import termios
import time
import fcntl
import struct

mode, number, ready, stop = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
folder = os.path.join(os.environ["WINEPREFIX"], "dosdevices")
base = os.path.join(folder, ".gps_scan_receiver_" + number)
feed_end, port_end = base + ".feed", base + ".port"
link = os.path.join(folder, "com" + number)


def sentence(body):
    checksum = functools.reduce(lambda a, c: a ^ ord(c), body, 0)
    return ("$%s*%02X\r\n" % (body, checksum)).encode("ascii")


def burst(talker):
    now = time.gmtime()
    hms = time.strftime("%H%M%S.00", now)
    return (sentence("%sRMC,%s,A,5919.6755,N,01803.7944,E,0.0,0.0,%s,," % (talker, hms, time.strftime("%d%m%y", now)))
            + sentence("%sGGA,%s,5919.6755,N,01803.7944,E,1,08,0.9,28.5,M,0.0,M,," % (talker, hms)))


def garbled(text):
    # What a receiver at another rate looks like: no "$", no letters.
    return bytes(0x80 | (b * 7 + 3) % 0x80 for b in text)


for path in (feed_end, port_end):
    if os.path.lexists(path):
        os.unlink(path)
socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + feed_end, "pty,raw,echo=0,link=" + port_end],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
deadline = time.time() + 10
while not (os.path.exists(feed_end) and os.path.exists(port_end)):
    if time.time() > deadline or socat.poll() is not None:
        sys.exit("socat did not make the pty pair")
    time.sleep(0.05)
hidden = []
for name in os.listdir(folder):
    if name.startswith("com") and name[3:].isdigit() and name != "com" + number:
        os.rename(os.path.join(folder, name), os.path.join(folder, ".gps_scan_hidden_" + name))
        hidden.append(name)
if os.path.lexists(link):
    os.unlink(link)
os.symlink(os.path.realpath(port_end), link)
# Held open to read the speed Wine sets; never read from, so every byte goes to Wine.
port = os.open(port_end, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
feed = os.open(feed_end, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
with open(ready + ".tmp", "w") as f:
    f.write("ok\n")
os.rename(ready + ".tmp", ready)

talker = "GN" if mode == "gn9600" else "GP"
started = time.time()
try:
    while time.time() - started < 120 and socat.poll() is None and not os.path.exists(stop):
        waiting = struct.unpack("i", fcntl.ioctl(port, termios.FIONREAD, b"\0\0\0\0"))[0]
        if waiting == 0:
            speed = termios.tcgetattr(port)[5]
            text = burst(talker)
            if mode != "any" and speed != termios.B9600:
                text = garbled(text)
            try:
                os.write(feed, text)
            except BlockingIOError:
                pass
        time.sleep(0.2)
finally:
    if os.path.lexists(link):
        os.unlink(link)
    for name in hidden:
        os.rename(os.path.join(folder, ".gps_scan_hidden_" + name), os.path.join(folder, name))
    if os.path.exists(ready):
        os.unlink(ready)
    socat.terminate()
    socat.wait()
