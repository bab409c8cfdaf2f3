"""The domain build in a process whose address space is capped
(RLIMIT_AS), so that memory runs out on whichever thread asks for it,
worker threads included: the process goes on (no abort, no failure to make a
thread's own data), buildDomain gives True or False, and a False comes with
"ERR: Cannot build domain: out of memory" and leaves the model and its
earlier domain as they were.

Each case runs in a child interpreter of its own, all of them at once, since
a cap cannot be lifted once set."""

import json
import os
import subprocess

import pytest
import velbomodeler

# The child imports the module this interpreter imported.
MODULE_DIR = os.path.dirname(os.path.abspath(velbomodeler.__file__))
PYTHON = "/usr/bin/python3"
OUT_OF_MEMORY = "ERR: Cannot build domain: out of memory"
MARK = "@@ build "

# The child: model 1 is the 300 x 500 rectangle of two triangles with four
# bars; its domain (4, 5) is built on one thread under no cap and read in
# full. Then the cap is set and each build is tried on the threads asked
# for. Before each build it writes a mark on stderr (where the build's own
# messages go), and for each it gives on stdout what buildDomain returned
# and whether a False left the model and its domain as they were: the
# nodes, the bounds of the domain, the live-instance counters and, while
# the earlier domain is the one read before the cap, all its points.
CHILD = r"""
import json, os, resource, sys

sys.path.insert(0, sys.argv[1])
import velbomodeler

cap = int(sys.argv[2]) << 20
threads = sys.argv[3]
builds = json.loads(sys.argv[4])
COUNTERS = ("instancesOfModels", "instancesOfMesh", "instancesOfNode2D", "instancesOfTriangle",
            "instancesOfCircle", "instancesOfEdge2D", "instancesOfLawBilinear", "instancesOfLawParabola",
            "instancesOfInteractionPoints", "instancesOfSectionForces")

m = velbomodeler.VelboModeler()
assert m.addSection(1)
for node, (x, y) in enumerate(((0.0, 0.0), (300.0, 0.0), (300.0, 500.0), (0.0, 500.0)), start=1):
    assert m.addNode(node, x, y)
assert m.addTriangle(1, 1, 2, 3) and m.addTriangle(2, 1, 3, 4)
for c, (x, y) in enumerate(((40.0, 460.0), (260.0, 460.0), (40.0, 40.0), (260.0, 40.0)), start=1):
    assert m.addNode(10 + c, x, y) and m.addCircle(c, 10 + c, 10.0)
os.environ["VELBO_THREADS"] = "1"
assert m.buildDomain(4, 5, False)


def state():
    nodes = {k: list(v) for k, v in velbomodeler.toPythonDict(m.getNodesCoords()).items()}
    counts = [getattr(velbomodeler.VelboModeler, name)() for name in COUNTERS]
    return nodes, list(m.domainBounding()), counts


def points():
    return list(m.fzVector()), list(m.mxVector()), list(m.myVector())


earlier = points()
assert len(earlier[0]) == 17 * 6
earlier_is_read = True

resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
os.environ["VELBO_THREADS"] = threads
results = []
for degree_division, ratio_division in builds:
    before = state()
    os.write(2, ("@@ build %d\n" % len(results)).encode())
    built = m.buildDomain(degree_division, ratio_division, True)
    if built is True:
        earlier_is_read = False
        results.append({"built": True})
        continue
    kept = state() == before and (not earlier_is_read or points() == earlier)
    results.append({"built": built, "kept": kept})
print(json.dumps(results))
"""

# Builds that run out at these caps part-way: 2883441 points, or 3723 on
# many threads, each taking its stack and the room of its own allocations.
BUILDS = [(360, 2000), (18, 50), (360, 2000), (4, 5)]
CASES = [(cap, threads) for cap in (96, 160, 240, 320) for threads in ("2", "8")] + [(160, "1024")]


def under_asan():
    return "libasan" in os.environ.get("LD_PRELOAD", "")


@pytest.mark.skipif(under_asan(), reason="the address sanitizer reserves more address space than any cap")
def test_builds_under_a_capped_address_space_refuse_or_succeed():
    children = []
    for cap, threads in CASES:
        env = dict(os.environ, VELBO_THREADS=threads)
        children.append(
            subprocess.Popen(
                [PYTHON, "-c", CHILD, MODULE_DIR, str(cap), threads, json.dumps(BUILDS)],
                stdout=subprocess.PIPE,
                stderr=subprocess.PIPE,
                text=True,
                env=env,
            )
        )
    outcomes = [child.communicate(timeout=300) + (child.returncode,) for child in children]

    refused = 0
    for (cap, threads), (out, err, status) in zip(CASES, outcomes):
        case = "cap %d MB, VELBO_THREADS=%s" % (cap, threads)
        assert status == 0, "%s: status %d\n%s" % (case, status, err[-4000:])
        assert "thread-local" not in err, case
        results = json.loads(out)
        assert len(results) == len(BUILDS), case
        # What each build wrote, after its mark.
        said = [part.split("\n", 1)[1] for part in err.split(MARK)[1:]]
        assert len(said) == len(BUILDS), case
        for build, result, text in zip(BUILDS, results, said):
            where = "%s, buildDomain%s" % (case, build)
            errors = [line for line in text.splitlines() if "ERR" in line]
            assert result["built"] in (True, False), where
            if result["built"]:
                assert errors == [], where
            else:
                refused += 1
                assert errors == [OUT_OF_MEMORY], where
                assert result["kept"], where
    # The caps are low enough for memory to run out.
    assert refused > 0
