#!/usr/bin/env python3
"""bigteam - write a team's Access database of a given size, for the import's benchmark:
Gears filled with gears of the usual values until the file reaches the size, and Lipo with a
few packs.

Usage:  python3 bigteam.py MEGABYTES OUTPUT.mdb
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jetwrite  # noqa: E402

# Bytes of file that one gear takes, as jetwrite lays them out (measured: 32 MB of rows per
# million gears, pages and maps included).
BYTES_PER_GEAR = 32


def description(megabytes):
    gears = megabytes * 1024 * 1024 // BYTES_PER_GEAR
    modules = ["0.4", "0.6", "48", "64"]
    return {"tables": [
        {"name": "Gears",
         "columns": [{"name": "ID", "type": "autonumber"}, {"name": "D", "type": "long"},
                     {"name": "M", "type": "text", "size": 50},
                     {"name": "T", "type": "text", "size": 50},
                     {"name": "QTY", "type": "long"}],
         "rows": [[None, 10 + i % 120, modules[i % 4], "CP"[i % 2], i % 9]
                  for i in range(gears)]},
        {"name": "Lipo",
         "columns": [{"name": "ID", "type": "autonumber"},
                     {"name": "M", "type": "text", "size": 50},
                     {"name": "A", "type": "text", "size": 50}],
         "rows": [[None, "Pacco %d" % i, "5000"] for i in range(20)]}]}


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    data = jetwrite.write_mdb(description(int(argv[1])))
    with open(argv[2], "wb") as out:
        out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
