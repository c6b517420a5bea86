"""A reference side of the page's select benchmark: Python's sqlite3 with one connection to the same
database file, each row made a dict keyed by column name (as the page gets its rows). For each line
"<rows> <columns>" on standard input it runs "SELECT <columns> FROM bench_rows LIMIT <rows>" and
prints "<rows returned> <milliseconds>".

    python3 bench/sql/select_dicts.py DATABASE
"""

import sqlite3
import sys
import time


def as_dict(cursor, row):
    return {column[0]: value for column, value in zip(cursor.description, row)}


def main():
    con = sqlite3.connect(sys.argv[1], timeout=5)
    con.row_factory = as_dict
    for line in sys.stdin:
        n, columns = line.split(" ", 1)
        start = time.perf_counter()
        rows = con.execute(f"SELECT {columns.strip()} FROM bench_rows LIMIT {int(n)}").fetchall()
        ms = (time.perf_counter() - start) * 1000
        print(len(rows), f"{ms:.3f}", flush=True)


main()
