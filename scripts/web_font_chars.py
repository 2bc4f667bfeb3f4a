#!/usr/bin/env python3
"""Lists every character the game can draw, for the browser build's font subset.

usage: web_font_chars.py OUT --content DIR [--sources DIR ...]

OUT gets one code point a line (U+XXXX, the form pyftsubset's --unicodes-file reads): printable
ASCII and Latin-1 always (numbers, money signs, K/M/B, any decimal separator, typed or logged
text), every character of the content's text files (.json, .txt, .csv; JSON escapes read),
and every character inside a string or character literal of the C++ sources (texts built in
code and error lines; \\u, \\U and UTF-8 byte escapes read). Comments are left out, so a
symbol in a comment costs no glyph. A file that is not UTF-8 text is an error: a character
skipped there would be a missing glyph in the browser.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".inl")
# The content's text files; its pictures and sounds hold no text.
CONTENT_SUFFIXES = (".json", ".txt", ".csv")


def decode_escapes(body):
    """The text of a literal's body with its escapes read (\\u, \\U, and \\x or octal bytes, which
    spell UTF-8); bytes that make no UTF-8 character (binary magic numbers) are dropped."""
    out = bytearray()
    i, n = 0, len(body)
    while i < n:
        c = body[i]
        if c != "\\" or i + 1 >= n:
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e in "uU":
            width = 4 if e == "u" else 8
            digits = body[i + 2:i + 2 + width]
            try:
                out += chr(int(digits, 16)).encode("utf-8")
            except (ValueError, OverflowError):
                pass
            i += 2 + width
        elif e == "x":
            j = i + 2
            while j < n and body[j] in "0123456789abcdefABCDEF":
                j += 1
            if j > i + 2:
                out.append(int(body[i + 2:j], 16) & 0xFF)
            i = j
        elif e in "01234567":
            j = i + 1
            while j < n and j < i + 4 and body[j] in "01234567":
                j += 1
            out.append(int(body[i + 1:j], 8) & 0xFF)
            i = j
        else:
            i += 2  # \\n, \\t, \\" and the like draw nothing new
    return out.decode("utf-8", errors="ignore")


def literal_text(code):
    """The characters inside the string and character literals of C++ source `code`."""
    out = []
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            end = code.find("\n", i)
            i = n if end < 0 else end
        elif code.startswith("/*", i):
            end = code.find("*/", i + 2)
            i = n if end < 0 else end + 2
        elif c == 'R' and code.startswith('R"', i) and (i == 0 or not (code[i - 1].isalnum() or code[i - 1] == '_')
                                                       or code[i - 1] in "8uUL"):
            open_paren = code.find("(", i + 2)
            delimiter = code[i + 2:open_paren]
            close = code.find(")" + delimiter + '"', open_paren)
            end = n if close < 0 else close
            out.append(code[open_paren + 1:end])
            i = n if close < 0 else close + len(delimiter) + 2
        elif c in "\"'":
            # A digit separator (1'000'000) is not a character literal.
            if c == "'" and i > 0 and code[i - 1].isalnum() and code[i - 1:i + 1] not in ("u'", "U'", "L'", "8'"):
                i += 1
                continue
            j = i + 1
            while j < n and code[j] != c and code[j] != "\n":
                j += 2 if code[j] == "\\" else 1
            out.append(decode_escapes(code[i + 1:j]))
            i = j + 1
        else:
            i += 1
    return "".join(out)


def read_text(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        sys.exit(f"web_font_chars: {path} is not UTF-8 text ({e})")


def walk(root):
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            yield os.path.join(folder, name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--content", action="append", default=[])
    parser.add_argument("--sources", action="append", default=[])
    args = parser.parse_args()

    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)}
    for root in args.content:
        for path in walk(root):
            if path.endswith(CONTENT_SUFFIXES):
                text = read_text(path)
                chars.update(text)
                # JSON's escapes (\u2026) are characters too.
                chars.update(decode_escapes("".join(re.findall(r"\\u[0-9a-fA-F]{4}", text))))
    for root in args.sources:
        for path in walk(root):
            if path.endswith(SOURCE_SUFFIXES):
                chars.update(literal_text(read_text(path)))
    points = sorted(ord(c) for c in chars if ord(c) >= 0x20 and not 0x7F <= ord(c) < 0xA0)
    text = "".join(f"U+{p:04X}\n" for p in points)
    # Written only when it changes, so the fonts are subset again only then.
    try:
        with open(args.out, encoding="ascii") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(args.out, "w", encoding="ascii") as f:
        f.write(text)


if __name__ == "__main__":
    main()
