#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Writes a zip of ZIPS zips, each of MEMBERS members marked as encrypted (their 12-byte
# encryption header and data are filler: a reader without the password stops at the mark),
# and one open member with an address. The inner zip is deflated once and stored ZIPS times,
# so the file stays small however many notices it makes.
#
#   notice_storm.py ZIEL ZIPS MEMBERS
import struct
import sys
import zlib


def local_header(name, flags, method, crc, stored, size):
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0x21, crc, stored, size, len(name), 0) + name


def central_entry(name, flags, method, crc, stored, size, offset):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, method, 0, 0x21, crc, stored, size,
                       len(name), 0, 0, 0, 0, 0, offset) + name


def end_record(count, directory_size, directory_offset):
    # More than 65,535 entries would need the zip64 record; a reader that streams the members,
    # as deep search does, never asks for the count.
    count = min(count, 0xFFFF)
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, directory_size, directory_offset, 0)


def zip_of(entries):  # (name, flags, method, crc, stored bytes, size)
    body = bytearray()
    directory = bytearray()
    for name, flags, method, crc, data, size in entries:
        offset = len(body)
        body += local_header(name, flags, method, crc, len(data), size) + data
        directory += central_entry(name, flags, method, crc, len(data), size, offset)
    return bytes(body + directory + end_record(len(entries), len(directory), len(body)))


def main():
    target, zips, members = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    secret = b"geheim"
    filler = bytes(12) + secret
    open_text = b"offen@beispiel.de\n"
    inner_entries = [(b"geheim.txt", 1, 0, zlib.crc32(secret), filler, len(secret))] * members
    inner_entries.append((b"offen.txt", 0, 0, zlib.crc32(open_text), open_text, len(open_text)))
    inner = zip_of(inner_entries)
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    deflated = compressor.compress(inner) + compressor.flush()
    crc = zlib.crc32(inner)
    outer = [(b"teil%04d.zip" % i, 0, 8, crc, deflated, len(inner)) for i in range(zips)]
    with open(target, "wb") as out:
        out.write(zip_of(outer))


if __name__ == "__main__":
    main()
