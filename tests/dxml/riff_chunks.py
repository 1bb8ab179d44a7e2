#!/usr/bin/env python3
"""Walks the RIFF chunks of a WAV file as any outside reader would.

riff_chunks.py FILE [ID OUT]
Prints "riff <size field> file <bytes> end <where the walk ended>" and one "<id> <size>" line
per chunk (a chunk of odd size is followed by a pad byte). With ID and OUT, writes the data of
the last chunk with that id into OUT.
"""
import struct
import sys


def main():
    data = open(sys.argv[1], 'rb').read()
    if data[0:4] != b'RIFF' or data[8:12] != b'WAVE':
        print('not a RIFF WAVE file')
        return 1
    riff = struct.unpack('<I', data[4:8])[0]
    at = 12
    chunks = []
    while at + 8 <= len(data):
        chunk_id = data[at:at + 4].decode('latin-1')
        size = struct.unpack('<I', data[at + 4:at + 8])[0]
        chunks.append((chunk_id, size, data[at + 8:at + 8 + size]))
        at += 8 + size + (size & 1)
    print('riff %d file %d end %d' % (riff, len(data), at))
    for chunk_id, size, _ in chunks:
        print('%s %d' % (chunk_id, size))
    if len(sys.argv) == 4:
        wanted = [body for chunk_id, _, body in chunks if chunk_id == sys.argv[2]]
        if wanted:
            open(sys.argv[3], 'wb').write(wanted[-1])
    return 0


if __name__ == '__main__':
    sys.exit(main())
