#!/usr/bin/env python3
"""Compares a file a run wrote on another platform with the expected (Linux) file.

    compare-outputs.py EXPECTED ACTUAL

The texts must be the same but for numbers: every non-number character is compared exactly,
and so is every whole number (a body's index, a count). A real number (it has a point or an
exponent: 1.5, .113965D+08, 3.0E-020) may differ from the expected one by at most

    |a - b| <= R max(|a|, |b|)  +  R M  +  one unit in the last written digit of either,

R = 2^-40 and M the largest magnitude among the real numbers of the expected file that differ
(see scripts/check-windows.sh for why). Prints one line: how many numbers differ and by how much
at most, relative to the bound; exit status 0 when every number is within its bound, 1 when
not (with the first numbers out of bounds), 2 when the texts differ otherwise.
"""
import re
import sys

R = 2.0 ** -40
NUMBER = re.compile(rb"[-+]?(?:\d+\.?\d*|\.\d+)(?:[EeDd][-+]?\d+)?")


def split(text):
    """The text as alternating pieces: other text, number, other text, ..., other text."""
    pieces, numbers, pos = [], [], 0
    for match in NUMBER.finditer(text):
        pieces.append(text[pos:match.start()])
        numbers.append(match.group())
        pos = match.end()
    pieces.append(text[pos:])
    return pieces, numbers


def is_real(token):
    return any(c in token for c in b".EeDd")


def value(token):
    return float(token.replace(b"D", b"E").replace(b"d", b"e"))


def last_digit_unit(token):
    """The value of one unit in the last written digit: .113965D+08 -> 100."""
    parts = re.match(rb"[-+]?(\d*)\.?(\d*)(?:[EeDd]?([-+]?\d+))?$", token)
    decimals = len(parts.group(2)) if b"." in token else 0
    power = int(parts.group(3)) if parts.group(3) else 0
    return 10.0 ** (power - decimals)


def main():
    expected_path, actual_path = sys.argv[1], sys.argv[2]
    with open(expected_path, "rb") as f:
        expected = f.read()
    with open(actual_path, "rb") as f:
        actual = f.read()
    if expected == actual:
        print("same bytes")
        return 0
    e_pieces, e_numbers = split(expected)
    a_pieces, a_numbers = split(actual)
    if e_pieces != a_pieces or len(e_numbers) != len(a_numbers):
        for i, (e, a) in enumerate(zip(e_pieces, a_pieces)):
            if e != a:
                print(f"text differs after number {i}: {e[:60]!r} against {a[:60]!r}")
                break
        else:
            print("text differs: the files hold different numbers of numbers")
        return 2
    differing = []
    for e, a in zip(e_numbers, a_numbers):
        if e == a:
            continue
        if not (is_real(e) and is_real(a)):
            print(f"whole numbers differ: {e.decode()} against {a.decode()}")
            return 2
        differing.append((e, a))
    scale = max((abs(value(e)) for e, _ in differing), default=0.0)
    worst, worst_pair, failures = 0.0, None, []
    for e, a in differing:
        x, y = value(e), value(a)
        bound = R * max(abs(x), abs(y)) + R * scale + max(last_digit_unit(e), last_digit_unit(a))
        ratio = abs(x - y) / bound
        if ratio > worst:
            worst, worst_pair = ratio, (e, a)
        if ratio > 1.0:
            failures.append((e, a, ratio))
    line = f"{len(differing)} numbers differ"
    if worst_pair:
        relative = abs(value(worst_pair[0]) - value(worst_pair[1])) / max(
            abs(value(worst_pair[0])), abs(value(worst_pair[1])), sys.float_info.min)
        line += (f", at most {worst:.3g} of the bound ({worst_pair[0].decode()} against "
                 f"{worst_pair[1].decode()}, relative {relative:.3g})")
    print(line)
    for e, a, ratio in failures[:5]:
        print(f"  out of bounds: {e.decode()} against {a.decode()} ({ratio:.3g} times the bound)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
