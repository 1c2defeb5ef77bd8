"""The monster file, written down from its format for the end-to-end tests:
131 records of 239 bytes, record 1 first; in each record the name (length
byte and 60 characters), strength, gold, the weapon (1 + 60), experience,
hit points and the death message (1 + 100); numbers signed 32-bit
little-endian. The bytes after a text's length are slack and travel along.
"""

import random
import struct
import subprocess

RECORD_SIZE = 239
MONSTER_COUNT = 131
FILE_SIZE = RECORD_SIZE * MONSTER_COUNT
MAX_STAT = 2147483646

# field: (offset in the record, capacity of a text or None for a number)
FIELDS = {
    "Name": (0, 60),
    "Strength": (61, None),
    "Gold": (65, None),
    "Weapon": (69, 60),
    "ExpPoints": (130, None),
    "HitPoints": (134, None),
    "Death": (138, 100),
}


class MonsterImage:
    """The bytes of a whole monster file, changed field by field."""

    def __init__(self, data=None):
        self.data = bytearray(FILE_SIZE if data is None else data)
        assert len(self.data) == FILE_SIZE

    def copy(self):
        return MonsterImage(self.data)

    def _at(self, number, field):
        assert 1 <= number <= MONSTER_COUNT
        offset, capacity = FIELDS[field]
        return (number - 1) * RECORD_SIZE + offset, capacity

    def text(self, number, field):
        start, capacity = self._at(number, field)
        return bytes(self.data[start + 1:start + 1 + min(self.data[start], capacity)])

    def set_text(self, number, field, text):
        """Writes the length and the characters only; the slack stays."""
        start, capacity = self._at(number, field)
        text = text.encode("latin-1") if isinstance(text, str) else text
        text = text[:capacity]
        self.data[start] = len(text)
        self.data[start + 1:start + 1 + len(text)] = text

    def number(self, number, field):
        start, _ = self._at(number, field)
        return struct.unpack_from("<i", self.data, start)[0]

    def set_number(self, number, field, value):
        start, _ = self._at(number, field)
        struct.pack_into("<i", self.data, start, value)

    def restore(self, number, stock_row):
        for field, value in stock_row.items():
            if isinstance(value, bytes):
                self.set_text(number, field, value)
            else:
                self.set_number(number, field, value)

    def differences(self, other):
        """Readable list of the fields in which two images differ."""
        found = []
        for number in range(1, MONSTER_COUNT + 1):
            for field, (offset, capacity) in FIELDS.items():
                start = (number - 1) * RECORD_SIZE + offset
                size = 4 if capacity is None else capacity + 1
                mine, theirs = self.data[start:start + size], other.data[start:start + size]
                if mine != theirs:
                    found.append(f"record {number} {field}: expected {bytes(mine)!r}, got {bytes(theirs)!r}")
        return found


def read_stock(stockdump):
    """The stock rows as the program holds them, by record number."""
    return parse_stock(subprocess.run([stockdump], check=True, capture_output=True, text=True).stdout)


def parse_stock(out):
    """The stock rows from what e2e_stockdump printed."""
    rows = {}
    for number, line in enumerate(out.splitlines(), start=1):
        name, strength, gold, weapon, exp, hp, death = line.split("\t")
        rows[number] = {
            "Name": bytes.fromhex(name), "Strength": int(strength), "Gold": int(gold),
            "Weapon": bytes.fromhex(weapon), "ExpPoints": int(exp), "HitPoints": int(hp),
            "Death": bytes.fromhex(death),
        }
    assert len(rows) == MONSTER_COUNT, f"stock set has {len(rows)} rows"
    return rows


def stock_image(stock):
    """The file of the stock set written from an all-zero roster: zero slack."""
    image = MonsterImage()
    for number, row in stock.items():
        image.restore(number, row)
    return image


def sample_image(seed=7):
    """A file as a game might leave it: plain and coloured texts, full slack
    (the remains of longer earlier texts), a negative number and a number
    above the editor's limit."""
    rng = random.Random(seed)
    data = bytearray(rng.randrange(32, 127) for _ in range(FILE_SIZE))
    image = MonsterImage(data)
    for number in range(1, MONSTER_COUNT + 1):
        image.set_text(number, "Name", f"Beast {number}")
        image.set_text(number, "Weapon", f"`{'123456789'[number % 9]}Claw {number}")
        image.set_text(number, "Death", f"Beast {number} falls, `@bleeding`2 hard.")
        for field in ("Strength", "Gold", "ExpPoints", "HitPoints"):
            image.set_number(number, field, number * 10 + len(field))
    image.set_number(1, "Gold", 2147483647)
    image.set_number(2, "HitPoints", -25)
    return image
