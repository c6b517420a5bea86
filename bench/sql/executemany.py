"""The reference side of the insert benchmarks: Python's sqlite3 with one connection to the same
database file. For each line "<table> <rows> <first>" on standard input it empties the table
(untimed), then inserts that many class-shaped rows with executemany and commits, and prints
"<rows inserted> <milliseconds>". The values are the texts the bridge binds for the page's values.

    python3 bench/sql/executemany.py DATABASE
"""

import sqlite3
import sys
import time

DEGREE = "e49f1091-50a2-427a-bee0-8f6f3b139ade"
COLUMNS = "id, name, after_id, created_at, updated_at, is_local, school_degree_id"


def rows(n, first):
    for i in range(first, first + n):
        uid = f"{i:08x}-0000-4000-a000-{i:012x}"
        yield (uid, f"Kelas {i}", "null", str(1765800000000 + i), str(1765800000000 + i), "true", DEGREE)


def main():
    con = sqlite3.connect(sys.argv[1], timeout=5)
    con.execute("PRAGMA foreign_keys = ON")
    for line in sys.stdin:
        table, n, first = line.split()
        n, first = int(n), int(first)
        con.execute(f"DELETE FROM {table}")
        con.commit()
        con.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        batch = list(rows(n, first))
        start = time.perf_counter()
        con.executemany(f"INSERT INTO {table} ({COLUMNS}) VALUES (?, ?, ?, ?, ?, ?, ?)", batch)
        con.commit()
        ms = (time.perf_counter() - start) * 1000
        count = con.execute(f"SELECT COUNT(*) FROM {table}").fetchone()[0]
        print(count, f"{ms:.3f}", flush=True)


main()
