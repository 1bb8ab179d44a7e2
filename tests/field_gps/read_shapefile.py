#!/usr/bin/python3
"""Prints each record of a shapefile set as 'x y z | field values' (pyshp), one per line."""
import sys

import shapefile

# The attribute texts are in the program's ANSI code page (Windows-1252 in the tests).
with shapefile.Reader(sys.argv[1], encoding="cp1252") as reader:
    print("fields", ",".join(f[0] for f in reader.fields[1:]))
    for shape_record in reader.iterShapeRecords():
        x, y = shape_record.shape.points[0]
        z = shape_record.shape.z[0]
        values = "|".join(str(v).strip() for v in shape_record.record)
        print("%.12f %.12f %.12f | %s" % (x, y, z, values))
