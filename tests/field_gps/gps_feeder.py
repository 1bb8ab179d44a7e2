#!/usr/bin/python3
"""A GPS receiver for the rig: a socat pty pair, one end linked as a COM port of the Wine
prefix, and NMEA sentences (RMC and GGA of now) written into the other end twice a second.

    gps_feeder.py CONTROL_FOLDER DOSDEVICES_FOLDER COM_NUMBER

CONTROL_FOLDER/position holds "latitude longitude elevation" in degrees and metres (while it
holds "silent", nothing is sent); CONTROL_FOLDER/quit ends the feeder, and so does a run of
more than 10 minutes. CONTROL_FOLDER/ready appears once the port is linked.
"""
import datetime
import functools
import os
import subprocess
import sys
import time

control, dosdevices, number = sys.argv[1], sys.argv[2], sys.argv[3]
feed_end = os.path.join(control, "gps_feed")
port_end = os.path.join(control, "gps_port")
link = os.path.join(dosdevices, "com" + number)


def sentence(body):
    checksum = functools.reduce(lambda a, c: a ^ ord(c), body, 0)
    return "$%s*%02X\r\n" % (body, checksum)


def angle(value, degree_digits, positive, negative):
    hemisphere = positive if value >= 0 else negative
    value = abs(value)
    degrees = int(value)
    minutes = (value - degrees) * 60
    return "%0*d%07.4f" % (degree_digits, degrees, minutes), hemisphere


socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + feed_end, "pty,raw,echo=0,link=" + port_end],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    for _ in range(100):
        if os.path.exists(feed_end) and os.path.exists(port_end):
            break
        time.sleep(0.05)
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(os.path.realpath(port_end), link)
    with open(os.path.join(control, "ready"), "w") as ready:
        ready.write("ok\n")
    feed = os.open(feed_end, os.O_WRONLY | os.O_NOCTTY | os.O_NONBLOCK)
    started = time.time()
    while not os.path.exists(os.path.join(control, "quit")) and time.time() - started < 600:
        try:
            with open(os.path.join(control, "position")) as f:
                words = f.read().split()
        except OSError:
            words = []
        if len(words) == 3:
            lat, lon, ele = (float(w) for w in words)
            now = datetime.datetime.now(datetime.timezone.utc)
            hms = now.strftime("%H%M%S.") + "%02d" % (now.microsecond // 10000)
            lat_text, ns = angle(lat, 2, "N", "S")
            lon_text, ew = angle(lon, 3, "E", "W")
            text = sentence("GPRMC,%s,A,%s,%s,%s,%s,0.0,0.0,%s,," % (hms, lat_text, ns, lon_text, ew, now.strftime("%d%m%y")))
            text += sentence("GPGGA,%s,%s,%s,%s,%s,1,08,0.9,%.1f,M,0.0,M,," % (hms, lat_text, ns, lon_text, ew, ele))
            try:
                os.write(feed, text.encode("ascii"))
            except BlockingIOError:
                pass  # nobody reads the port yet
        time.sleep(0.5)
finally:
    if os.path.lexists(link):
        os.remove(link)
    socat.terminate()
    socat.wait()
