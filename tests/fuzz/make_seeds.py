#!/usr/bin/env python3
"""Writes the seed corpus of each fuzzer (tests/fuzz/corpus/<target>/) from readable texts, in
the fuzzers' input form (fuzz_input.h): a byte per unit of the alphabet, else 0xF0 and the unit,
low byte first. The text_helpers seeds begin with their three bytes of capacity, count and
maximum width; the shelf_index seeds with their two bytes choosing the query and the copy."""
import os

ALPHABET = ("@\r\n\t\"/():0123456789anc=pitx \\%ORVELPATH:C" "表ソ能ｱé丂\u2028"
            "\ud83d\ude00\ud842\udfb7\ud800\udc00\0")


def units(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return [data[i] | (data[i + 1] << 8) for i in range(0, len(data), 2)]


def encode(text):
    alphabet = units(ALPHABET)
    out = bytearray()
    for unit in units(text):
        if unit in alphabet:
            out.append(alphabet.index(unit))
        else:
            out += bytes([0xF0, unit & 0xFF, unit >> 8])
    return bytes(out)


STAMP = "2024/01/02(03:04:05)"
SEEDS = {
    "card_walk": [
        "@\r\n" + STAMP + "\r\n題名\r\n本文\r\n@\r\n" + STAMP + "\r\nxx\r\n",
        "@\n@\r" + STAMP + "\r\n😀" * 130 + "\r\n",
        "@\r\nsta\0mp\r\nti\0tle\r\n@\r\n" + STAMP,
        "本文\r\n@\r\n" + "1" * 19 + "😀" + "\r\n" + "表" * 260 + "\r\n",
    ],
    "link_lines": [
        "anc=表題\tC:\\ソ\\a.stk\"" + STAMP + "\"",
        "anc=表題\"" + STAMP + "\" 後書き",
        "pin=能\tC:\\x.stk\"" + STAMP + "\"",
        "pin=1999/09/09(09:09:09)\"" + STAMP + "\"",
        "カード表\tC:\\x.stk\"" + STAMP + "\"",
        "anc=\tx\ty\"" + STAMP + "\"",
        "anc=" + "😀" * 300 + "\tC:\\a.stk\"" + STAMP + "\"",
        "a\t\"\"x\"\r\nanc=b",
    ],
    "path_swap": [
        "C:\\memo\0C:\\memo\\a.stk",
        "C:\\memo\0c:\\MEMO2\\a.stk",
        "C:\\\0%ORVELPATH%a.stk",
        "D:\\base\0%orvelpath%\\表.stk",
        "C:\\" + "x" * 200 + "\0%ORVELPATH%\\" + "y" * 100,
    ],
}
SHELF_SEEDS = [
    (bytes([30, 4]), "above\r\n@\r\n" + STAMP + "\r\nＴｉｔｌｅ 表\r\n1999/09/09(09:09:09) kept\r\nbody ｱ\r\n"
                     "@\n" + STAMP + "\nanc=目印\r" + "pin=ピン\"" + STAMP + "\"\r\n"),
    (bytes([3, 7]), "anc=表題\t%ORVELPATH%\\ソ\\a.stk\"" + STAMP + "\"\r\n"
                    "能\tC:\\x.stk\"" + STAMP + "\"\r\n@\r\n" + STAMP + "\r\nanc=題\"" + STAMP + "\"\r\n"),
    (bytes([40, 12]), "@\r\n@\r\n" + STAMP + "\r\n😀𠮷 é\ud800 ÉＡ\r\n\0@\r\n" + STAMP + "\r\n😀\r\n"),
]
TEXT_SEEDS = [
    (bytes([8, 5, 10]), "a😀表ソé\ud800b"),
    (bytes([3, 2, 3]), "😀😀"),
    (bytes([63, 79, 255]), "表" * 100),
]


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    for target, texts in SEEDS.items():
        folder = os.path.join(top, target)
        os.makedirs(folder, exist_ok=True)
        for i, text in enumerate(texts):
            with open(os.path.join(folder, "seed%02d" % i), "wb") as f:
                f.write(encode(text))
    folder = os.path.join(top, "shelf_index")
    os.makedirs(folder, exist_ok=True)
    for i, (head, text) in enumerate(SHELF_SEEDS):
        with open(os.path.join(folder, "seed%02d" % i), "wb") as f:
            f.write(head + encode(text))
    folder = os.path.join(top, "text_helpers")
    os.makedirs(folder, exist_ok=True)
    for i, (head, text) in enumerate(TEXT_SEEDS):
        with open(os.path.join(folder, "seed%02d" % i), "wb") as f:
            f.write(head + encode(text) + b"\x83\x5c\\a\x83")


if __name__ == "__main__":
    main()
