#!/usr/bin/env python3
"""A picture decoder that changes its pictures after it has handed them over,
as a decoder taken over by a hostile picture could.

    rewriting_decoder.py [--most-bytes N]

Speaks the decoder's side of the exchange (platform/PictureDecoderWire.h):
answers every request, whatever its bytes, with a 64 x 48 picture of 32-bit
RGB pixels in one memory file it keeps, the n-th answer's pixels all
0xff000000 + n. As soon as the program says it has copied the picture, it
writes white over every pixel of the file, then waits for the next request,
whose picture it writes into the same file again.
"""
import mmap
import os
import struct
import sys

from standin_wire import (ANSWER, ANSWER_MAGIC, FORMAT_RGB32, HEIGHT, LENGTH, REQUEST, REQUEST_MAGIC, WIDTH,
                          read, sink)

WHITE = 0xFFFFFFFF


def fill(pixels, value):
    pixels.seek(0)
    pixels.write(struct.pack("=I", value) * (WIDTH * HEIGHT))


def main():
    fd = os.memfd_create("hoardex-picture")
    os.ftruncate(fd, LENGTH)
    pixels = mmap.mmap(fd, LENGTH)
    sink.write(b"R")
    sink.flush()
    answers = 0
    while True:
        request = REQUEST.unpack(read(REQUEST.size))
        if request[0] != REQUEST_MAGIC:
            sys.exit(1)
        read(request[3])  # the format's name
        read(request[8])  # the picture's bytes
        answers += 1
        fill(pixels, 0xFF000000 + answers)
        sink.write(ANSWER.pack(ANSWER_MAGIC, FORMAT_RGB32, WIDTH, HEIGHT, 0, 0, fd, 0, 0))
        sink.flush()
        if read(1) != b"C":
            sys.exit(1)
        fill(pixels, WHITE)


if __name__ == "__main__":
    main()
