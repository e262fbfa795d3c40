#!/usr/bin/env python3
"""Writes every generated content file: runs each tools/gen_*.py in turn.

The scenes and routes these write are made again by every build (the build's
`content` step runs this), so they are not kept in the repository; a content
author edits the tables, layouts and templates under content/ and the
generators, never a generated file.

Usage: tools/gen_content.py [--quiet]
"""

import os
import subprocess
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))


def main(argv):
    quiet = "--quiet" in argv
    generators = sorted(n for n in os.listdir(TOOLS) if n.startswith("gen_") and n.endswith(".py")
                        and n != os.path.basename(__file__))
    for gen in generators:
        run = subprocess.run([sys.executable, os.path.join(TOOLS, gen)], cwd=os.path.dirname(TOOLS),
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            sys.stderr.write("tools/%s failed:\n%s" % (gen, run.stdout))
            return 1
        if not quiet:
            sys.stdout.write(run.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
