#!/usr/bin/env python3
"""Independent model of the MSI and POSTNET symbologies, which the barcode
decoders on this machine do not read (standard library only).

  barcodemodel.py msi DIGITS
      Prints the MSI Plessey symbol of DIGITS with its mod-10 check digit as
      modules: "1" a bar, "0" a space, one character per module.
  barcodemodel.py postnet DIGITS
      Prints the POSTNET symbol of DIGITS with its correction digit as bars:
      "F" a full bar, "H" a half bar, frame bars included.
"""
import sys


def msi_check(digits):
    # Luhn-style: the digits in odd places from the right, taken as one
    # number, doubled; the digit sum of that, plus the other digits.
    odd = digits[::-1][0::2][::-1]
    even = digits[::-1][1::2]
    total = sum(int(c) for c in str(int(odd) * 2)) if odd else 0
    total += sum(int(c) for c in even)
    return str((10 - total % 10) % 10)


def msi(digits):
    data = digits + msi_check(digits)
    out = "110"
    for c in data:
        for bit in format(int(c), "04b"):
            out += "110" if bit == "1" else "100"
    return out + "1001"


# POSTNET digit codes, weights 7 4 2 1 0 (0 is the exception: 7 + 4).
POSTNET = {0: "FFHHH", 1: "HHHFF", 2: "HHFHF", 3: "HHFFH", 4: "HFHHF",
           5: "HFHFH", 6: "HFFHH", 7: "FHHHF", 8: "FHHFH", 9: "FHFHH"}


def postnet(digits):
    correction = (10 - sum(int(c) for c in digits) % 10) % 10
    return "F" + "".join(POSTNET[int(c)] for c in digits + str(correction)) + "F"


def main(argv):
    if len(argv) == 3 and argv[1] in ("msi", "postnet") and argv[2].isdigit():
        print(msi(argv[2]) if argv[1] == "msi" else postnet(argv[2]))
        return 0
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
