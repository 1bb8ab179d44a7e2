#!/usr/bin/env python3
"""Outside reference for the sun times: for each argument "latitude,longitude,YYYY-MM-DD"
prints one line "rise set noon" in minutes after 00:00 UTC of that date (the events of the
day around the local solar noon), with "up" or "down" in place of rise and set when the sun
stays above or below the horizon that day. The horizon is that of the zenith 90.833 degrees:
the centre of the sun 50' below the geometric horizon, no further refraction."""
import sys

import ephem


def minutes_after(date, moment):
    return (ephem.Date(moment) - ephem.Date(date)) * 1440.0


def main(arguments):
    for argument in arguments:
        latitude, longitude, day = argument.split(",")
        observer = ephem.Observer()
        observer.lat = latitude
        observer.lon = longitude
        observer.elevation = 0
        observer.pressure = 0
        observer.horizon = "-0:50"
        midnight = ephem.Date(day.replace("-", "/") + " 00:00:00")
        # The local solar noon lies near 12:00 minus the longitude in hours.
        observer.date = ephem.Date(midnight + (0.5 - float(longitude) / 360.0))
        sun = ephem.Sun()
        noon = observer.next_transit(sun, start=ephem.Date(observer.date - 0.5))
        observer.date = noon
        try:
            rise = minutes_after(midnight, observer.previous_rising(sun, use_center=True))
            set_ = minutes_after(midnight, observer.next_setting(sun, use_center=True))
            print("%.3f %.3f %.3f" % (rise, set_, minutes_after(midnight, noon)))
        except ephem.AlwaysUpError:
            print("up up %.3f" % minutes_after(midnight, noon))
        except ephem.NeverUpError:
            print("down down %.3f" % minutes_after(midnight, noon))


if __name__ == "__main__":
    main(sys.argv[1:])
