#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_pref_store: stores as the game writes them, and damaged ones."""
import os
import sqlite3
import sys
import tempfile

SCHEMA = "CREATE TABLE prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID"


def store(entries, page_size=4096, wal=True, schema=SCHEMA):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "s")
        db = sqlite3.connect(path)
        db.execute(f"PRAGMA page_size={page_size}")
        if schema:
            db.execute(schema)
        for key, kind, value in entries:
            db.execute("INSERT INTO prefs VALUES (?, ?, ?)", (key, kind, value))
        db.commit()
        if wal:
            db.execute("PRAGMA journal_mode=WAL")
        db.close()
        with open(path, "rb") as f:
            return f.read()


def game_entries():
    out = [(b"carro", 0, 2), (b"carro_2", 0, 0), (b"FrontSuspensionsDistance_2_0", 1, 0.2),
           (b"RearCamber_2_0", 1, -5.0), (b"PlayerName", 2, "Pil\xc3\xb3to".encode()),
           (b"corCarro2_0", 2, b"c:AAAAAAAAAAAAgD8AAIA/"), (b"nan float", 1, None), (b"", 2, b"")]
    return out


def main(target):
    os.makedirs(target, exist_ok=True)
    seeds = {}
    seeds["new_store"] = store([])
    seeds["game_store"] = store(game_entries())
    many = [(b"entry%04d" % i, i % 3, [i, i * 0.5, b"v" * (i % 300)][i % 3]) for i in range(400)]
    seeds["many_entries"] = store(many)
    seeds["small_pages"] = store(many[:120], page_size=512)
    seeds["rollback_journal"] = store(game_entries(), wal=False)
    seeds["no_table"] = store([], schema=None)
    seeds["other_table"] = store([], schema="CREATE TABLE other(x)")
    seeds["bad_entries"] = store([(b"k", 9, 1), (b"big", 0, 1 << 40), (b"f", 1, "text"), ("textkey", 0, 1)])
    good = seeds["many_entries"]
    seeds["truncated"] = good[: len(good) // 2]
    seeds["header_only"] = good[:100]
    fmt = bytearray(seeds["game_store"])
    fmt[47] = 9  # an unknown schema format
    seeds["unsupported_format"] = bytes(fmt)
    order = bytearray(good)
    at = order.find(b"entry0150")
    order[at:at + 9] = b"entry9999"  # one key out of primary-key order
    seeds["keys_out_of_order"] = bytes(order)
    flipped = bytearray(good)
    flipped[len(flipped) // 3] ^= 0xFF
    seeds["flipped_byte"] = bytes(flipped)
    seeds["garbage"] = b"not a preference store\n\x00\xff"
    for name, data in seeds.items():
        with open(os.path.join(target, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "fuzz_pref_store"))
