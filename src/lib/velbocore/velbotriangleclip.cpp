/*
 * Cuts one triangle by horizontal lines y = c into sub-triangles, by two routes. The mesh route
 * keeps nodes, half-edges and triangles in three growable arrays addressed by index, with -1
 * meaning none. Triangles form a chain through next/before, and each triangle's half-edges form a
 * ring through next/before starting at firstEdge. reset must run before slice: each slice splits
 * the crossed half-edges (and their twins) at new nodes, then rebuilds each crossed triangle as
 * two or three triangles spliced in its place in the chain. The static route (cutOnce, cutTwice)
 * writes sub-triangle coordinates directly, in the vertex order m_remesh1 and m_remesh2 build.
 */
#include "velbocore/velbotriangleclip.h"

#include <algorithm>
#include <utility>

#include "velbocore/velboedgecut.h"

namespace {
// The vertex after k, and the one after that, round the triangle.
constexpr int kNext[3] = {1, 2, 0};
constexpr int kAfterNext[3] = {2, 0, 1};

// The sides Pk -> Pk+1, k from `from` to 2, of the triangle v (x1, y1, ...
// y3) that the ray y = c crosses, as the bits 1 << k of the result, each cut
// from its start as edgeSlice cuts it (nx[k]).
[[gnu::always_inline]] inline int cutSides(const double* v, double c, int from, double (&nx)[3])
{
    int crossed = 0;
    // from = 1 lets the caller supply side 0 itself; nx entries of sides not crossed keep whatever
    // the caller put there.
    for (int k = from; k < 3; ++k) {
        const int e = kNext[k];
        const double x1 = v[2 * k], y1 = v[2 * k + 1];
        const double x2 = v[2 * e], y2 = v[2 * e + 1];
        if (VelboEdgeCut::crosses(y1, y2, c)) {
            crossed |= 1 << k;
            nx[k] = VelboEdgeCut::x(x1, y1, x2, y2, c);
        }
    }
    return crossed;
}

[[gnu::always_inline]] inline void put(double (&t)[6], double xa, double ya, double xb, double yb, double xc, double yc)
{
    t[0] = xa;
    t[1] = ya;
    t[2] = xb;
    t[3] = yb;
    t[4] = xc;
    t[5] = yc;
}
}  // namespace

void VelboTriangleClip::reset(double x1, double y1, double x2, double y2, double x3, double y3)
{
    // The counts restart rather than the storage being freed, so indices from before the reset are
    // reused; nodes 0, 1, 2 are the vertices.
    m_nodeCount = 0;
    m_edgeCount = 0;
    m_triangleCount = 0;
    m_newNode(x1, y1);
    m_newNode(x2, y2);
    m_newNode(x3, y3);
    const int t = m_newTriangle();
    for (int k = 0; k < 3; ++k) {
        // Edge 2 runs from node 2 back to node 0, closing the ring.
        m_triangles[t].edge[k] = m_newEdge(k, (k + 1) % 3, false);
    }
    m_adoptRing(t, false);
    m_first = t;
}

bool VelboTriangleClip::slice(double c)
{
    int t = m_first;
    while (t >= 0) {
        // Read before t is replaced: the made triangles are spliced in before `following`, so this
        // pass never revisits them.
        const int following = m_triangles[t].next;
        if (!m_intersected(t, c)) {
            t = following;
            continue;
        }
        int nbEdges = 0;
        // nbEdges must start at 0; 2 means one split side (a ring of four), 4 two split sides (a
        // ring of five). Anything else, including -1 for a broken ring, leaves made at -1.
        m_slice(t, c, &nbEdges);
        int made = -1;
        if (nbEdges == 4) {
            made = m_remesh2(t);
        } else if (nbEdges == 2) {
            made = m_remesh1(t);
        }
        if (made < 0) {
            // The mesh stays as far as this pass got: earlier triangles are already replaced and
            // t's sides already split.
            return false;
        }
        // The remesh returns the head of its own two- or three-triangle chain; find its tail to
        // splice it in.
        int madeLast = made;
        while (m_triangles[madeLast].next >= 0) {
            madeLast = m_triangles[madeLast].next;
        }
        // t drops out of the chain but stays in storage; when t was first, the head of the made
        // chain becomes m_first.
        const int before = m_triangles[t].before;
        m_triangles[made].before = before;
        if (before >= 0) {
            m_triangles[before].next = made;
        } else {
            m_first = made;
        }
        m_triangles[madeLast].next = following;
        if (following >= 0) {
            m_triangles[following].before = madeLast;
        }
        t = following;
    }
    return true;
}

int VelboTriangleClip::m_newNode(double x, double y)
{
    const int n = m_take(m_nodes, m_nodeCount);
    m_nodes[n].x = x;
    m_nodes[n].y = y;
    return n;
}

int VelboTriangleClip::m_newEdge(int start, int end, bool sliced)
{
    const int e = m_take(m_edges, m_edgeCount);
    Edge& edge = m_edges[e];
    edge.start = start;
    edge.end = end;
    edge.twin = -1;
    edge.next = -1;
    edge.before = -1;
    // A fresh edge is its own side; m_flex gives both halves of a split side the same parent,
    // which m_aligned tests.
    edge.parent = e;
    edge.sliced = sliced;
    return e;
}

int VelboTriangleClip::m_newTriangle()
{
    const int t = m_take(m_triangles, m_triangleCount);
    Triangle& tri = m_triangles[t];
    tri.edge[0] = tri.edge[1] = tri.edge[2] = -1;
    tri.firstEdge = tri.next = tri.before = -1;
    return t;
}

bool VelboTriangleClip::m_intersected(int t, double c) const
{
    const double y1 = y(t, 0);
    const double y2 = y(t, 1);
    const double y3 = y(t, 2);
    // Strict on both ends: for vertex heights 0, 1, 2, c = 2 only touches the top vertex and
    // leaves the triangle whole, while c = 1 cuts it.
    return std::min({y1, y2, y3}) < c && c < std::max({y1, y2, y3});
}

void VelboTriangleClip::m_flex(int e, int node)
{
    const int second = m_newEdge(node, m_edges[e].end, true);
    // The references are taken only after m_newEdge, whose m_take can resize the edge storage.
    Edge& edge = m_edges[e];
    Edge& half = m_edges[second];
    edge.end = node;
    half.next = edge.next;
    half.before = e;
    edge.next = second;
    edge.sliced = true;
    half.parent = edge.parent;
}

int VelboTriangleClip::m_edgeSlice(int e, double c)
{
    const Node& a = m_nodes[m_edges[e].start];
    const Node& b = m_nodes[m_edges[e].end];
    if (!VelboEdgeCut::crosses(a.y, b.y, c)) {
        return -1;
    }
    // The node is placed from e's own start and end; the twin is split at this same node, so both
    // sides share it.
    const int node = m_newNode(VelboEdgeCut::x(a.x, a.y, b.x, b.y, c), c);

    m_flex(e, node);
    const int twin = m_edges[e].twin;
    if (twin < 0) {
        return node;
    }
    m_flex(twin, node);
    // Pair the four pieces crosswise.
    const int thisSecond = m_edges[e].next;
    const int twinSecond = m_edges[twin].next;
    // For e A->B with twin B->A, after the flexes e is A->N, its second half N->B, twin B->N,
    // twin's second N->A. So e pairs with N->A and N->B pairs with B->N.
    m_edges[e].twin = twinSecond;
    m_edges[twinSecond].twin = e;
    m_edges[thisSecond].twin = twin;
    m_edges[twin].twin = thisSecond;
    return node;
}

void VelboTriangleClip::m_slice(int t, double c, int* nbEdges)
{
    const int first = m_triangles[t].firstEdge;
    int edge = first;
    int steps = 0;
    do {
        // The step limit stops a walk round a ring that never returns to its first edge.
        if (edge < 0 || ++steps > kMaxRingSteps) {
            *nbEdges = -1;
            return;
        }
        // A half already split by a neighbour's cut of its twin counts once, so its two halves
        // count as 2, like a side split here.
        if (m_edges[edge].sliced) {
            *nbEdges += 1;
            edge = m_edges[edge].next;
            continue;
        }
        if (m_edgeSlice(edge, c) < 0) {
            edge = m_edges[edge].next;
            continue;
        }
        *nbEdges += 2;
        // Jump past both new halves so the second one is not tested again.
        edge = m_edges[m_edges[edge].next].next;
    } while (edge != first);
}

int VelboTriangleClip::m_flipAndTwin(int e)
{
    // A reversed copy paired both ways; it becomes the shared diagonal between two made triangles.
    const int twin = m_newEdge(m_edges[e].end, m_edges[e].start, false);
    m_edges[twin].twin = e;
    m_edges[e].twin = twin;
    return twin;
}

bool VelboTriangleClip::m_include(int t, int e1, int e2)
{
    // e2 must start where e1 ends; the third edge then closes the loop from e2's end back to e1's
    // start.
    if (m_edges[e1].end != m_edges[e2].start) {
        return false;
    }
    Triangle& tri = m_triangles[t];
    tri.edge[0] = e1;
    tri.edge[1] = e2;
    if (tri.edge[2] < 0) {
        tri.edge[2] = m_newEdge(-1, -1, false);
    }
    m_edges[tri.edge[2]].start = m_edges[e2].end;
    m_edges[tri.edge[2]].end = m_edges[e1].start;
    return true;
}

bool VelboTriangleClip::m_include(int t, int e1, int e2, int e3)
{
    // The three edges must chain end to start into a closed loop.
    if (m_edges[e1].end != m_edges[e2].start || m_edges[e2].end != m_edges[e3].start
        || m_edges[e3].end != m_edges[e1].start) {
        return false;
    }
    Triangle& tri = m_triangles[t];
    tri.edge[0] = e1;
    tri.edge[1] = e2;
    tri.edge[2] = e3;
    return true;
}

void VelboTriangleClip::m_adoptRing(int t, bool unslice)
{
    const int e1 = m_triangles[t].edge[0];
    const int e2 = m_triangles[t].edge[1];
    const int e3 = m_triangles[t].edge[2];
    m_edges[e1].next = e2;
    m_edges[e1].before = e3;
    m_edges[e2].next = e3;
    m_edges[e2].before = e1;
    m_edges[e3].next = e1;
    m_edges[e3].before = e2;
    m_triangles[t].firstEdge = e1;
    // Cleared so that the next ray treats each edge of a made triangle as a whole side again.
    if (unslice) {
        m_edges[e1].sliced = false;
        m_edges[e2].sliced = false;
        m_edges[e3].sliced = false;
    }
}

int VelboTriangleClip::m_newWithEdge3()
{
    // The closing edge is made here so that m_include(t, e1, e2) fills it in rather than creating
    // one.
    const int t = m_newTriangle();
    m_triangles[t].edge[2] = m_newEdge(-1, -1, false);
    return t;
}

int VelboTriangleClip::m_alignedEdges(int t, int* aligned, int most) const
{
    const int first = m_triangles[t].firstEdge;
    int found = 0;
    int edge = first;
    int steps = 0;
    do {
        if (edge < 0 || m_edges[edge].next < 0 || ++steps > kMaxRingSteps) {
            return -1;
        }
        // An edge followed by one of the same parent is the first half of a split side.
        if (m_aligned(edge, m_edges[edge].next)) {
            aligned[found++] = edge;
        }
        edge = m_edges[edge].next;
    } while (edge != first && found < most);
    return found;
}

int VelboTriangleClip::m_remesh1(int t)
{
    int un = -1;
    if (m_alignedEdges(t, &un, 1) < 1) {
        return -1;
    }
    const int nv = m_edges[un].next;
    const int vw = m_edges[nv].next;
    const int wu = m_edges[un].before;
    // The ring must be exactly U->N->V->W->U with every end matching the next start.
    if (vw < 0 || wu < 0 || m_edges[vw].next != wu || m_edges[wu].next != un
        || m_edges[nv].end != m_edges[vw].start || m_edges[vw].end != m_edges[wu].start
        || m_edges[wu].end != m_edges[un].start || m_edges[un].end != m_edges[nv].start) {
        return -1;
    }
    // t1 = (N, V, W) closes with a new W->N; t2 takes its flip N->W together with W->U and U->N.
    const int t1 = m_newWithEdge3();
    m_include(t1, nv, vw);
    const int t2 = m_newTriangle();
    m_include(t2, m_flipAndTwin(m_triangles[t1].edge[2]), wu, un);
    m_adoptRing(t1, true);
    m_adoptRing(t2, true);
    m_triangles[t1].next = t2;
    m_triangles[t2].before = t1;
    return t1;
}

int VelboTriangleClip::m_remesh2(int t)
{
    int aligned[2] = {-1, -1};
    if (m_alignedEdges(t, aligned, 2) < 2) {
        return -1;
    }
    // Found in ring order, ln2 may come first, for instance when the walk starts at ln2 or n2w.
    // Swap so aligned[0] is U->N1, whose next half ends at L, where aligned[1] starts.
    if (m_edges[m_edges[aligned[0]].next].end != m_edges[aligned[1]].start) {
        std::swap(aligned[0], aligned[1]);
    }
    const int un1 = aligned[0];
    const int n1l = m_edges[un1].next;
    const int ln2 = aligned[1];
    const int n2w = m_edges[ln2].next;
    const int wu = n2w < 0 ? -1 : m_edges[n2w].next;
    if (n2w < 0 || m_edges[n1l].next != ln2 || wu < 0 || m_edges[wu].next != un1
        || m_edges[un1].end != m_edges[n1l].start || m_edges[n1l].end != m_edges[ln2].start
        || m_edges[ln2].end != m_edges[n2w].start || m_edges[n2w].end != m_edges[wu].start
        || m_edges[wu].end != m_edges[un1].start) {
        return -1;
    }
    // A fan from N1: t1 (N1, L, N2), then t2 and t3 built on the flipped closing edges N1->N2 and
    // N1->W.
    const int t1 = m_newWithEdge3();
    m_include(t1, n1l, ln2);
    const int t2 = m_newWithEdge3();
    m_include(t2, m_flipAndTwin(m_triangles[t1].edge[2]), n2w);
    const int t3 = m_newTriangle();
    m_include(t3, m_flipAndTwin(m_triangles[t2].edge[2]), wu, un1);
    for (const int made : {t1, t2, t3}) {
        m_adoptRing(made, true);
    }
    m_triangles[t1].next = t2;
    m_triangles[t2].before = t1;
    m_triangles[t2].next = t3;
    m_triangles[t3].before = t2;
    return t1;
}

int VelboTriangleClip::m_remeshCut(const double* v, double c, int crossed, const double (&nx)[3], double (*out)[6])
{
    // One side U -> V crossed, k the index of U.
    const auto one = [&](int k) {
        const int l = kNext[k], w = kAfterNext[k];
        put(out[0], nx[k], c, v[2 * l], v[2 * l + 1], v[2 * w], v[2 * w + 1]);
        put(out[1], nx[k], c, v[2 * w], v[2 * w + 1], v[2 * k], v[2 * k + 1]);
        return 2;
    };
    // Two sides U -> L and L -> W crossed, k the index of U.
    const auto two = [&](int k) {
        const int l = kNext[k], w = kAfterNext[k];
        put(out[0], nx[k], c, v[2 * l], v[2 * l + 1], nx[l], c);
        put(out[1], nx[k], c, nx[l], c, v[2 * w], v[2 * w + 1]);
        put(out[2], nx[k], c, v[2 * w], v[2 * w + 1], v[2 * k], v[2 * k + 1]);
        return 3;
    };
    // Two adjacent bits name the sides meeting at L. 3 is sides 0 and 1 (L = P2, k = 0), 6 is
    // sides 1 and 2 (k = 1), 5 is sides 2 and 0 (L = P1, U = P3, k = 2).
    switch (crossed) {
    case 1:
        return one(0);
    case 2:
        return one(1);
    case 4:
        return one(2);
    case 3:
        return two(0);
    case 6:
        return two(1);
    case 5:
        return two(2);
    default:
        // No side crossed, or all three.
        return 0;
    }
}

int VelboTriangleClip::cutOnce(const double (&p)[6], double c, double (*out)[6])
{
    double nx[3] = {0.0, 0.0, 0.0};
    return m_remeshCut(p, c, cutSides(p, c, 0, nx), nx, out);
}

int VelboTriangleClip::cutTwice(const double (&p)[6], double c1, double c2, double (*out)[6])
{
    double first[3][6];
    const int made = cutOnce(p, c1, first);
    if (made == 0) {
        // -1, not 0: a first ray that crosses no side or all three is left to the clip.
        return -1;
    }
    // The shared sides: edge 2 of sub-triangle t is edge 0 of t + 1.
    bool pending = false;
    double pendingX = 0.0;
    int count = 0;
    for (int t = 0; t < made; ++t) {
        const double(&v)[6] = first[t];
        // A sub-triangle that c2 does not cross strictly is copied whole; it splits no shared
        // side, so nothing is pending.
        if (!(std::min({v[1], v[3], v[5]}) < c2 && c2 < std::max({v[1], v[3], v[5]}))) {
            std::copy(v, v + 6, out[count++]);
            pending = false;
            continue;
        }
        double nx[3] = {0.0, 0.0, 0.0};
        // Edge 0, shared with the sub-triangle before and cut by it, takes its node.
        int crossed = 0;
        // Sub-triangle t's edge 2 runs from its vertex 2 to vertex 0, the reverse of t + 1's edge
        // 0. One(k) gives W->N then N->W. When t crossed it (bit 4), its node is reused here
        // rather than recomputed from the other end, and side 0 is skipped.
        if (pending) {
            crossed = 1;
            nx[0] = pendingX;
        }
        crossed |= cutSides(v, c2, pending ? 1 : 0, nx);
        pending = (crossed & 4) != 0;
        pendingX = nx[2];
        const int cut = m_remeshCut(v, c2, crossed, nx, out + count);
        // Crossed is then none or all three sides, which m_remeshCut does not cut.
        if (cut == 0) {
            return -1;
        }
        count += cut;
    }
    return count;
}
