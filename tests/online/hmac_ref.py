#!/usr/bin/env python3
"""Prints HMAC-SHA-256 of a message under a key (both UTF-8 arguments) as
base64, the reference for the host's signing."""
import base64
import hashlib
import hmac
import sys

key, message = sys.argv[1].encode("utf-8"), sys.argv[2].encode("utf-8")
print(base64.b64encode(hmac.new(key, message, hashlib.sha256).digest()).decode("ascii"))
