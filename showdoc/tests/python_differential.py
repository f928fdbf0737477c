#!/usr/bin/env python3
"""Compares showdoc-format with Python's json module on random documents.

For every generated document, showdoc-format's output must equal, byte for byte,
json.dumps(json.loads(text), indent=2, ensure_ascii=False) followed by one line end; for a set of
invalid inputs both must refuse, and showdoc-format must leave its output file untouched.

One difference is recorded rather than followed: a number beyond the range of a double (1e400,
-1e400, 1.8e308, 2e-400) becomes Infinity, -Infinity or 0.0 in Python, and Infinity is no JSON,
so that the rewritten file can't be read again. showdoc-format keeps such a number as it was
written, and the expected text does the same there.

Usage: python_differential.py PATH_TO_SHOWDOC_FORMAT [SEED] [COUNT]
"""

import json
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

WHITESPACE = [" ", "  ", "\t", "\n", "\r\n", "\r", "\n    ", "\r\n\t"]

KEYS = ["name", "ID", "id", "description", "patternCue", "params", "secondaryParams",
        "tertiaryParams", "quaternaryParams", "uuid", "duration", "a", "b", "", "ключ", "色",
        "with space", "quote\"d", "tab\there", "emoji 🎵"]


class Generator:
    def __init__(self, rng):
        self.rng = rng

    def space(self):
        r = self.rng.random()
        if r < 0.5:
            return ""
        return "".join(self.rng.choice(WHITESPACE) for _ in range(self.rng.randint(1, 3)))

    def char(self):
        r = self.rng.random()
        if r < 0.55:
            return self.rng.choice("abcdefghijklmnopqrstuvwxyz ABCXYZ0123456789/-_.")
        if r < 0.65:
            return chr(self.rng.randint(0, 0x1F))  # control characters
        if r < 0.72:
            return self.rng.choice('"\\\x7f')
        if r < 0.85:
            return chr(self.rng.choice([self.rng.randint(0xA0, 0x7FF),
                                        self.rng.randint(0x800, 0xD7FF),
                                        self.rng.randint(0xE000, 0xFFFD)]))
        return chr(self.rng.randint(0x10000, 0x10FFFF))  # astral plane

    def string_literal(self, s):
        """A JSON string literal for s, with a random choice of escapes."""
        out = ['"']
        for ch in s:
            cp = ord(ch)
            r = self.rng.random()
            if ch == '"':
                out.append('\\"' if r < 0.7 else "\\u0022")
            elif ch == "\\":
                out.append("\\\\" if r < 0.7 else "\\u005C")
            elif cp < 0x20:
                short = {"\n": "\\n", "\r": "\\r", "\t": "\\t", "\b": "\\b", "\f": "\\f"}
                if ch in short and r < 0.6:
                    out.append(short[ch])
                else:
                    out.append("\\u%04x" % cp if r < 0.8 else "\\u%04X" % cp)
            elif ch == "/" and r < 0.3:
                out.append("\\/")
            elif cp >= 0x10000 and r < 0.3:
                v = cp - 0x10000
                out.append("\\u%04x\\u%04x" % (0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF)))
            elif cp >= 0x80 and r < 0.2:
                out.append("\\u%04x" % cp)
            else:
                out.append(ch)
        out.append('"')
        return "".join(out)

    def string(self):
        return "".join(self.char() for _ in range(self.rng.randint(0, 12)))

    def integer_literal(self):
        r = self.rng.random()
        if r < 0.4:
            return str(self.rng.randint(-1000, 1000))
        if r < 0.5:
            return self.rng.choice(["0", "-0"])
        digits = self.rng.randint(15, 40)
        value = self.rng.randint(10 ** (digits - 1), 10 ** digits - 1)
        return str(-value if self.rng.random() < 0.5 else value)

    def random_double(self):
        r = self.rng.random()
        if r < 0.3:
            # any finite bit pattern: the whole exponent range, subnormals included
            while True:
                d = struct.unpack("<d", struct.pack("<Q", self.rng.getrandbits(64)))[0]
                if math.isfinite(d):
                    return d
        if r < 0.45:
            bits = self.rng.getrandbits(52) | (self.rng.getrandbits(1) << 63)  # subnormal
            return struct.unpack("<d", struct.pack("<Q", bits))[0]
        if r < 0.7:
            return round(self.rng.uniform(-1000, 1000), self.rng.randint(0, 6))
        return self.rng.uniform(-1, 1) * 10 ** self.rng.randint(-8, 20)

    def double_literal(self):
        r = self.rng.random()
        if r < 0.5:
            return repr(self.random_double()).replace("inf", "Infinity")
        if r < 0.65:
            return "%.17g" % self.random_double()
        if r < 0.9:
            # decimal text with an exponent anywhere, also beyond the range of a double
            mantissa = str(self.rng.randint(0, 10 ** self.rng.randint(1, 25)))
            if self.rng.random() < 0.6 and len(mantissa) > 1:
                mantissa = mantissa[0] + "." + mantissa[1:]
            exponent = self.rng.randint(-345, 330)
            sign = self.rng.choice(["", "-"])
            e = self.rng.choice(["e", "E"])
            esign = "" if exponent < 0 else self.rng.choice(["", "+"])
            return "%s%s%s%s%d" % (sign, mantissa, e, esign, exponent)
        return self.rng.choice(["NaN", "Infinity", "-Infinity", "0.0", "-0.0", "1.0", "1.10",
                                "1E2", "0.00001", "1e15", "1e16", "5e-324",
                                "2.2250738585072014e-308", "4.9406564584124654e-324",
                                "1.7976931348623157e308", "1e400", "-1e400", "1e-400",
                                "1.8e308", "2e-400", "-2E-400", "1E+400",
                                "2.4703282292062327e-324", "2.4703282292062328e-324"])

    def value(self, depth):
        r = self.rng.random()
        if depth > 6:
            r *= 0.6
        if r < 0.1:
            return self.rng.choice(["null", "true", "false"])
        if r < 0.25:
            return self.integer_literal()
        if r < 0.4:
            return self.double_literal()
        if r < 0.6:
            return self.string_literal(self.string())
        if r < 0.8:
            n = self.rng.choice([0, 0, 1, 2, 3, 5, 8])
            items = [self.space() + self.value(depth + 1) + self.space() for _ in range(n)]
            return "[" + (",".join(items) if items else self.space()) + "]"
        n = self.rng.choice([0, 0, 1, 2, 4, 7, 12, 25])
        keys = []
        for _ in range(n):
            if keys and self.rng.random() < 0.15:
                keys.append(self.rng.choice(keys))  # a duplicate key
            elif self.rng.random() < 0.5:
                keys.append(self.rng.choice(KEYS))
            else:
                keys.append(self.string())
        members = [self.space() + self.string_literal(k) + self.space() + ":" + self.space() +
                   self.value(depth + 1) + self.space() for k in keys]
        return "{" + (",".join(members) if members else self.space()) + "}"

    def document(self):
        return self.space() + self.value(0) + self.space()


class BeyondRange:
    """A number beyond the range of a double, as it was written."""

    def __init__(self, literal):
        self.literal = literal


def parse_float(literal):
    value = float(literal)
    mantissa = literal.split("e")[0].split("E")[0]
    if math.isinf(value) or (value == 0.0 and any(c in "123456789" for c in mantissa)):
        # Python would write Infinity, -Infinity or 0.0 here; showdoc-format keeps the literal.
        return BeyondRange(literal)
    return value


# Stands for a kept literal in json.dumps' text until it is put in; no generated string holds it.
MARK = "\ue000beyond-range-%d\ue000"


def expected_output(text):
    kept = []

    def mark(value):
        if not isinstance(value, BeyondRange):
            raise TypeError(repr(value))
        kept.append(value.literal)
        return MARK % (len(kept) - 1)

    out = json.dumps(json.loads(text, parse_float=parse_float), indent=2, ensure_ascii=False,
                     default=mark)
    for index, literal in enumerate(kept):
        out = out.replace(json.dumps(MARK % index, ensure_ascii=False), literal, 1)
    return out + "\n", len(kept)


def run_tool(tool, folder, data):
    src = os.path.join(folder, "in.json")
    dst = os.path.join(folder, "out.json")
    with open(src, "wb") as f:
        f.write(data)
    with open(dst, "wb") as f:
        f.write(b"untouched")
    proc = subprocess.run([tool, src, dst], capture_output=True)
    with open(dst, "rb") as f:
        out = f.read()
    leftovers = sorted(set(os.listdir(folder)) - {"in.json", "out.json"})
    return proc, out, leftovers


INVALID = [
    b"", b"   ", b"[1,]", b"{\"a\":1,}", b"{\"a\" 1}", b"01", b"[1] x", b"1 2", b"[\"a\\x\"]",
    b"\"a\tb\"", b"\"abc", b"[", b"{", b"{\"a\":}", b"tru", b"nan", b"+1", b".5", b"1.", b"1e",
    b"-", b"[1 2]", b"{'a':1}", b"\xef\xbb\xbf{}", b"\"\xc3\x28\"", b"\"\xed\xa0\x80\"",
    b"\"\xf4\x90\x80\x80\"", b"\"\xc0\xaf\"", b"\"\xe2\x82\"", b"[\xe9]", b"\"\\u12\"",
    b"{\"a\":1}}", b"[]]", b"\"\\ud800\"", b"\"\\udc00x\"", b"\"\\ud800\\u0041\"",
]
# Python's json module reads a lone surrogate escape into its string; this reader refuses it, as
# such a string can't be written as UTF-8.
PYTHON_ACCEPTS = {b"\"\\ud800\"", b"\"\\udc00x\"", b"\"\\ud800\\u0041\""}


def python_rejects(data):
    try:
        json.loads(data.decode("utf-8"))
    except (ValueError, UnicodeDecodeError):
        return True
    return False


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    tool = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20261215
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    rng = random.Random(seed)
    gen = Generator(rng)
    failures = 0
    beyond_range = 0
    with tempfile.TemporaryDirectory(prefix="showdoc-diff-") as folder:
        for i in range(count):
            text = gen.document()
            data = text.encode("utf-8")
            expected, kept = expected_output(text)
            expected = expected.encode("utf-8")
            beyond_range += kept
            proc, out, leftovers = run_tool(tool, folder, data)
            if proc.returncode != 0 or out != expected or leftovers:
                failures += 1
                print("MISMATCH in case %d (seed %d)" % (i, seed))
                print("  input:    %r" % data)
                print("  expected: %r" % expected)
                print("  got:      %r" % out)
                print("  status %d, stderr: %s" % (proc.returncode, proc.stderr.decode(errors="replace")))
                if leftovers:
                    print("  files left behind: %r" % leftovers)
        for data in INVALID:
            if data not in PYTHON_ACCEPTS and not python_rejects(data):
                print("TEST ERROR: Python accepts %r, which is listed as invalid" % data)
                failures += 1
            proc, out, leftovers = run_tool(tool, folder, data)
            if proc.returncode == 0 or out != b"untouched" or leftovers or not proc.stderr:
                failures += 1
                print("NOT REFUSED or output touched: %r" % data)
                print("  status %d, output %r, stderr %r, left %r" %
                      (proc.returncode, out, proc.stderr, leftovers))
    print("%d generated documents (%d numbers beyond a double's range kept as written) and %d "
          "invalid inputs, %d failures" % (count, beyond_range, len(INVALID), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
