"""What the stand-in picture decoders of the tests share: the decoder's side
of the exchange (platform/PictureDecoderWire.h) for one 64 x 48 picture of
32-bit RGB pixels, and the reading of the program's requests."""
import struct
import sys

WIDTH, HEIGHT = 64, 48
LENGTH = WIDTH * HEIGHT * 4
REQUEST = struct.Struct("=IiiiqqqqQ")  # magic, fit, format bytes, extra, allowance, work, pixels, bytes
ANSWER = struct.Struct("=IiiiiiiiQ")   # magic, format, size, refusal, flags, segment, reserved, payload
REQUEST_MAGIC, ANSWER_MAGIC = 0x51505848, 0x41505848
FORMAT_RGB32 = 4

source, sink = sys.stdin.buffer, sys.stdout.buffer


def read(n):
    data = source.read(n)
    if len(data) != n:
        sys.exit(0)  # the program closed the pipe
    return data
