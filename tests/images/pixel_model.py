#!/usr/bin/env python3
"""Independent model of the image adjustment operations.

Reads a case file written by the pixel-operation test: one case per line,

    op arg... | width height source-hex | width height result-hex

where pixels are the bytes blue, green, red, alpha. Each case is computed
again from the source and compared with the result. Prints one line per
mismatching case and exits with 1 when there is any.
"""
import sys

FULL_TURN = 360 * 256


def tdiv(a, b):
    """Integer division truncating toward zero, as C does."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def clamp(value, low, high):
    return max(low, min(high, value))


def rgb_to_hsv(r, g, b):
    v = max(r, g, b)
    m = min(r, g, b)
    if v == 0:
        return -256, 0, 0
    s = tdiv((v - m) * 256, v)
    if v == m:
        return 0, s, v
    d = v - m
    if v == r:
        t = tdiv((g - b) * 256, d)
    elif v == g:
        t = tdiv((b - r) * 256, d) + 512
    else:
        t = tdiv((r - g) * 256, d) + 1024
    h = t * 60
    if t < 0:
        h += FULL_TURN
    return h, s, v


def hsv_to_rgb(h, s, v):
    if s == 0:
        return v, v, v
    q = tdiv(h, 60)
    sector = q >> 8
    f = q & 255
    p = ((256 - s) * v) >> 8
    n = ((256 - ((s * f) >> 8)) * v) >> 8
    t = ((256 - (((256 - f) * s) >> 8)) * v) >> 8
    table = {0: (v, t, p), 1: (n, v, p), 2: (p, v, t), 3: (p, n, v), 4: (t, p, v)}
    return table.get(sector, (v, p, n))


def pixels(data):
    return [list(data[i:i + 4]) for i in range(0, len(data), 4)]


def flat(pix):
    return bytes(b for p in pix for b in p)


def color_adj(args, w, h, src):
    kb, kg, kr = args
    out = []
    for b, g, r, a in pixels(src):
        out.append([clamp(tdiv(b * kb, 100), 0, 255), clamp(tdiv(g * kg, 100), 0, 255),
                    clamp(tdiv(r * kr, 100), 0, 255), a])
    return w, h, flat(out)


def hsv_adj(args, w, h, src):
    hue, sat, val, colorize = args
    sat_f = int(sat * 2.56)
    val_f = int(val * 2.56)
    shift = hue * 256
    out = []
    for b, g, r, a in pixels(src):
        hh, ss, vv = rgb_to_hsv(r, g, b)
        if colorize:
            hh = 0
        hh += shift
        if hh < 0:
            hh += FULL_TURN
        if hh >= FULL_TURN:
            hh -= FULL_TURN
        ss = min((ss * sat_f) >> 8, 256)
        vv = (vv * val_f) >> 8
        if ss == 0:
            grey = clamp(vv, 0, 255)
            out.append([grey, grey, grey, a])
        else:
            rr, gg, bb = hsv_to_rgb(hh, ss, vv)
            out.append([clamp(bb, 0, 255), clamp(gg, 0, 255), clamp(rr, 0, 255), a])
    return w, h, flat(out)


def brc_adj(args, w, h, src):
    brightness, contrast = args
    table = [clamp(tdiv((i - 127 + brightness) * contrast, 200), -127, 128) + 127 for i in range(256)]
    out = [[table[b], table[g], table[r], a] for b, g, r, a in pixels(src)]
    return w, h, flat(out)


def crop(args, w, h, src):
    x, y, dw, dh = args
    pix = pixels(src)
    out = [[255, 255, 255, 255] for _ in range(dw * dh)]
    for i in range(dh):
        for j in range(dw):
            if x >= 0 and y >= 0 and x + j < w and y + i < h:
                out[i * dw + j] = pix[(y + i) * w + x + j]
    return dw, dh, flat(out)


def flip_h(args, w, h, src):
    pix = pixels(src)
    return w, h, flat([pix[y * w + (w - 1 - x)] for y in range(h) for x in range(w)])


def flip_w(args, w, h, src):
    pix = pixels(src)
    return w, h, flat([pix[(h - 1 - y) * w + x] for y in range(h) for x in range(w)])


def rotate(args, w, h, src):
    clockwise = args[0]
    pix = pixels(src)
    dw, dh = h, w
    out = []
    for y in range(dh):
        for x in range(dw):
            if clockwise:
                out.append(pix[(h - 1 - x) * w + y])
            else:
                out.append(pix[x * w + (w - 1 - y)])
    return dw, dh, flat(out)


OPS = {
    "color": color_adj,
    "hsv": hsv_adj,
    "brc": brc_adj,
    "crop": crop,
    "fliph": flip_h,
    "flipw": flip_w,
    "rotate": rotate,
}


def main():
    failures = 0
    cases = 0
    with open(sys.argv[1], encoding="ascii") as handle:
        for number, line in enumerate(handle, 1):
            line = line.strip()
            if not line:
                continue
            head, source, result = (part.split() for part in line.split("|"))
            op, args = head[0], [int(a) for a in head[1:]]
            sw, sh, sdata = int(source[0]), int(source[1]), bytes.fromhex(source[2])
            rw, rh, rdata = int(result[0]), int(result[1]), bytes.fromhex(result[2])
            ew, eh, edata = OPS[op](args, sw, sh, sdata)
            cases += 1
            if (ew, eh) != (rw, rh):
                print(f"case {number} {op} {args}: size {rw}x{rh}, model {ew}x{eh}")
                failures += 1
                continue
            for i in range(0, len(edata), 4):
                if edata[i:i + 4] != rdata[i:i + 4]:
                    print(f"case {number} {op} {args}: pixel {i // 4} is {list(rdata[i:i + 4])},"
                          f" model {list(edata[i:i + 4])}")
                    failures += 1
                    break
    print(f"{cases} cases, {failures} mismatches")
    return 1 if failures or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
