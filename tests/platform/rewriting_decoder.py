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

WIDTH, HEIGHT = 64, 48
LENGTH = WIDTH * HEIGHT * 4
REQUEST = struct.Struct("=IiiiqqqqQ")  # magic, fit, format bytes, extra, allowance, work, pixels, bytes
ANSWER = struct.Struct("=IiiiiiiiQ")   # magic, format, size, refusal, flags, segment, reserved, payload
REQUEST_MAGIC, ANSWER_MAGIC = 0x51505848, 0x41505848
FORMAT_RGB32 = 4
WHITE = 0xFFFFFFFF

source, sink = sys.stdin.buffer, sys.stdout.buffer


def read(n):
    data = source.read(n)
    if len(data) != n:
        sys.exit(0)  # the program closed the pipe
    return data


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
