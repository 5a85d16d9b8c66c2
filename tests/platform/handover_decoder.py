#!/usr/bin/env python3
"""A picture decoder that hands the program some other file than a memory file
of exactly the picture's size, as a decoder taken over by a hostile picture
could.

    handover_decoder.py KIND [PATH] [--most-bytes N]

Speaks the decoder's side of the exchange (platform/PictureDecoderWire.h):
answers every request, whatever its bytes, with a 64 x 48 picture of 32-bit
RGB pixels, all 0xff102030, in a file of KIND:

    memory      a memory file of the picture's size (what a decoder hands over)
    short       a memory file of half the picture's size
    long        a memory file one page longer than the picture
    file        the file at PATH, on disk, opened for reading
"""
import os
import struct
import sys

from standin_wire import (ANSWER, ANSWER_MAGIC, FORMAT_RGB32, HEIGHT, LENGTH, REQUEST, REQUEST_MAGIC, WIDTH,
                          read, sink)

PIXEL = 0xFF102030


def memory_file(length):
    fd = os.memfd_create("hoardex-picture")
    pixels = struct.pack("=I", PIXEL) * (WIDTH * HEIGHT)
    os.write(fd, pixels[:length])
    if length > len(pixels):
        os.write(fd, b"\0" * (length - len(pixels)))
    return fd


def handed_file(kind, path):
    if kind == "memory":
        return memory_file(LENGTH)
    if kind == "short":
        return memory_file(LENGTH // 2)
    if kind == "long":
        return memory_file(LENGTH + 4096)
    if kind == "file":
        return os.open(path, os.O_RDONLY)
    sys.exit(2)


def main():
    kind = sys.argv[1]
    path = sys.argv[2] if kind == "file" else None
    fd = handed_file(kind, path)
    sink.write(b"R")
    sink.flush()
    while True:
        request = REQUEST.unpack(read(REQUEST.size))
        if request[0] != REQUEST_MAGIC:
            sys.exit(1)
        read(request[3])  # the format's name
        read(request[8])  # the picture's bytes
        sink.write(ANSWER.pack(ANSWER_MAGIC, FORMAT_RGB32, WIDTH, HEIGHT, 0, 0, fd, 0, 0))
        sink.flush()
        if read(1) != b"C":
            sys.exit(1)


if __name__ == "__main__":
    main()
