#!/usr/bin/env python3
"""hostile - write the Access files whose shapes try to make a reader work or hold far more
than the file's size: the build writes them for the tests rather than keeping megabytes in
the tree.

Usage:  python3 hostile.py OUTPUT_FOLDER [SCALE]

shared-map.mdb   3,000 small tables whose definitions all point at the usage map of one
                 table of 1,000 data pages (every bit set), about 17 MB.
many-rows.mdb    a Gears of 120 columns whose 2,000 data pages each hold 255 rows that
                 declare no columns, about 8 MB: 510,000 rows with no value.

SCALE (1 unless given) divides the counts above, the shapes staying the same: a build whose
every read costs many times more (the sanitizers) writes smaller files of the same kind.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jetwrite  # noqa: E402


def shared_map(scale):
    big = {"name": "Big", "rows_per_page": 1,
           "columns": [{"name": "ID", "type": "autonumber"}],
           "rows": [[None] for _ in range(1000 // scale)]}
    small = [{"name": "T%04d" % i, "map_of": "Big",
              "columns": [{"name": "ID", "type": "long"}]} for i in range(3000 // scale)]
    return {"tables": [big] + small}


def many_rows(scale):
    columns = [{"name": "ID", "type": "autonumber"}, {"name": "D", "type": "long"},
               {"name": "M", "type": "text", "size": 50}, {"name": "T", "type": "text",
                                                            "size": 50},
               {"name": "QTY", "type": "long"}]
    columns += [{"name": "%c%d" % (65 + i // 10, i % 10), "type": "text", "size": 20}
                for i in range(115)]
    return {"tables": [{"name": "Gears", "columns": columns,
                        "rows": [{"bare": True}] * (2000 // scale * 255)}]}


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and not argv[2].isdigit()):
        sys.stderr.write("usage: python3 hostile.py OUTPUT_FOLDER [SCALE]\n")
        return 2
    scale = int(argv[2]) if len(argv) == 3 else 1
    os.makedirs(argv[1], exist_ok=True)
    for name, description in (("shared-map.mdb", shared_map(scale)),
                              ("many-rows.mdb", many_rows(scale))):
        with open(os.path.join(argv[1], name), "wb") as f:
            f.write(jetwrite.write_mdb(description))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
