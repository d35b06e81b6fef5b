"""Runs Debian's Orca as /usr/bin/orca does, with the same arguments, less two things that reach
other sessions of the machine: its refusal to start while any other Orca of the same user runs
(it looks for them with pgrep -u), and its process name "orca", by which another session's
"orca --replace" would kill this one.

Run with Debian's python3: orca_program.py [ORCA ARGUMENT...].
"""

import sys

PROGRAM = "/usr/bin/orca"

with open(PROGRAM, encoding="utf-8") as f:
    code = compile(f.read(), PROGRAM, "exec")
program = {"__name__": "orca_program", "__file__": PROGRAM}
exec(code, program)  # defines the program's functions; its main() runs below
for name in ("otherOrcas", "setProcessName"):
    if name not in program:
        sys.exit(f"orca_program.py: {PROGRAM} has no {name}() to replace")
program["otherOrcas"] = lambda: []
program["setProcessName"] = lambda name: True
sys.argv = [PROGRAM, *sys.argv[1:]]
sys.exit(program["main"]())
