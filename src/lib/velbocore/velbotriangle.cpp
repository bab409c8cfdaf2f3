/*
 * Implements a solid section element whose three vertices are the start nodes of a ring of three
 * half-edges, so every vertex read or write goes through the edges. The vertex setters keep that
 * ring closed and prune the shared nodes the triangle holds. Force integration picks one law piece
 * by the strain at the barycentre and integrates its stress polynomial in y exactly, unless
 * meshMake has made a mesh, which then answers instead. Slicing splits crossed half-edges in
 * place, and the two remesh methods rebuild the split ring into two or three chained sub-triangles
 * that share those half-edges. Objects come from a process-wide storage pool that counts live
 * instances.
 */
#include "velbocore/velbotriangle.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <utility>

#include "coreobj/func2linear.h"
#include "coreobj/funcconst.h"
#include "coreobj/funclinear.h"
#include "coreobj/funcparabola.h"
#include "velbocore/velbocostitutivelaw.h"
#include "velbocore/velboedge2d.h"
#include "velbocore/velbomesh.h"
#include "velbocore/velbostoragepool.h"
#include "velbocore/velbotriangleintegral.h"

// Raised by operator new and lowered by operator delete for each non-null pointer, so it counts
// the triangles currently allocated through this class.
unsigned int VelboTriangle::m_instances = 0;

namespace {
// A sound ring has at most six half-edges; a walk longer than this means
// the ring does not close.
constexpr int kMaxRingSteps = 100;

// Null-aware node equality: two nulls are equal, one null is not, and otherwise the nodes compare
// by value rather than by address.
bool sameNode(const VelboNode2D* a, const VelboNode2D* b)
{
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return *a == *b;
}

// A value copy of the node, or a default-constructed node for a missing vertex.
VelboNode2D nodeCopy(const VelboNode2D* node)
{
    return node != nullptr ? VelboNode2D(*node) : VelboNode2D();
}

// A fresh heap node carrying only the source's coordinates and id, owned by the caller; null stays
// null.
VelboNode2D* deepNode(const VelboNode2D* node)
{
    return node != nullptr ? new VelboNode2D(node->xn(), node->yn(), node->id()) : nullptr;
}

// True when exactly one of the two ray forms is given, so passing both or neither is rejected by
// the slicing queries.
bool onlyOneRay(const double* ray, const Func2Linear* rayf)
{
    return (ray == nullptr) != (rayf == nullptr);
}
}

// The three owned half-edges are built and linked into a ring before any vertex is set, because
// m_setP1..m_setP3 write through the edges.
VelboTriangle::VelboTriangle(int id)
    : VelboSectionElement(id),
      m_edge1(nullptr),
      m_edge2(nullptr),
      m_edge3(nullptr),
      m_next(nullptr),
      m_before(nullptr),
      m_deleteEdges(true)
{
    m_edge1 = new VelboEdge2D(this, false);
    m_edge2 = new VelboEdge2D(this, false);
    m_edge3 = new VelboEdge2D(this, false);
    triangleEdgesReNext();
}

// Delegation gives the copy its own fresh ring, and the vertex pointers are then shared. Copying
// m_heldNodes shares ownership of the held nodes, so neither triangle frees a node the other still
// uses. No law is copied here.
VelboTriangle::VelboTriangle(const VelboTriangle& other)
    : VelboTriangle(other.id())
{
    m_setP1(other.m_P1());
    m_setP2(other.m_P2());
    m_setP3(other.m_P3());
    m_heldNodes = other.m_heldNodes;
}

// Edges 1 and 2 stay null, so setEdgesIncluded must fill them before any vertex accessor or m_setP
// is used.
VelboTriangle::VelboTriangle(const VelboCostitutiveLaw* law, bool withEdge3)
    : VelboSectionElement(0),
      m_edge1(nullptr),
      m_edge2(nullptr),
      m_edge3(withEdge3 ? new VelboEdge2D(this, false) : nullptr),
      m_next(nullptr),
      m_before(nullptr),
      m_deleteEdges(false)
{
    setCostitutiveLaw(law);
}

// Keeps its own ring and writes the other triangle's vertex pointers into it. The held list is
// replaced as a whole, which drops this triangle's share in the nodes it held before.
VelboTriangle& VelboTriangle::operator=(const VelboTriangle& other)
{
    if (this == &other) {
        return *this;
    }
    setId(other.id());
    VelboNode2D* p1 = other.m_P1();
    VelboNode2D* p2 = other.m_P2();
    VelboNode2D* p3 = other.m_P3();
    m_setP1(p1);
    m_setP2(p2);
    m_setP3(p3);
    m_heldNodes = other.m_heldNodes;
    return *this;
}

// Compared edge by edge: a null edge matches only a null edge, and otherwise the start and end
// nodes must be equal by value. Two triangles built on distinct but identical node objects
// therefore compare equal.
bool VelboTriangle::operator==(const VelboTriangle& other) const
{
    if (id() != other.id()) {
        return false;
    }
    const VelboEdge2D* mine[3] = {m_edge1, m_edge2, m_edge3};
    const VelboEdge2D* theirs[3] = {other.m_edge1, other.m_edge2, other.m_edge3};
    for (int k = 0; k < 3; ++k) {
        if (mine[k] == nullptr || theirs[k] == nullptr) {
            if (mine[k] != theirs[k]) {
                return false;
            }
            continue;
        }
        if (!sameNode(mine[k]->getNodeStart(), theirs[k]->getNodeStart())
            || !sameNode(mine[k]->getNodeEnd(), theirs[k]->getNodeEnd())) {
            return false;
        }
    }
    return true;
}

// Edges handed over by releaseEdges, or never owned as in a sub-triangle, are left to their
// holder.
VelboTriangle::~VelboTriangle()
{
    if (m_deleteEdges) {
        delete m_edge1;
        delete m_edge2;
        delete m_edge3;
    }
}

// Unlike clone, each vertex becomes a new node object. These nodes are not held, so the caller of
// copy is responsible for them.
VelboTriangle* VelboTriangle::copy() const
{
    VelboTriangle* triangle = new VelboTriangle(id());
    triangle->setCostitutiveLaw(getCostitutiveLaw());
    triangle->m_setP1(deepNode(m_P1()));
    triangle->m_setP2(deepNode(m_P2()));
    triangle->m_setP3(deepNode(m_P3()));
    return triangle;
}

std::string VelboTriangle::typeNameOfStruObject() const
{
    return "triangolo";
}

VelboTriangle* VelboTriangle::clone() const
{
    // The copy constructor does not carry the law, so it is set here.
    VelboTriangle* triangle = new VelboTriangle(*this);
    triangle->setCostitutiveLaw(getCostitutiveLaw());
    return triangle;
}

VelboTriangle* VelboTriangle::setP1(VelboNode2D* P1)
{
    // The vertex is written before pruning so that the node it replaced is dropped, provided it
    // was held and no other vertex uses it.
    m_setP1(P1);
    m_releaseUnusedNodes();
    return this;
}

VelboTriangle* VelboTriangle::setP2(VelboNode2D* P2)
{
    m_setP2(P2);
    m_releaseUnusedNodes();
    return this;
}

VelboTriangle* VelboTriangle::setP3(VelboNode2D* P3)
{
    m_setP3(P3);
    m_releaseUnusedNodes();
    return this;
}

VelboNode2D VelboTriangle::getNodeP1() const
{
    return nodeCopy(m_P1());
}

VelboNode2D VelboTriangle::getNodeP2() const
{
    return nodeCopy(m_P2());
}

VelboNode2D VelboTriangle::getNodeP3() const
{
    return nodeCopy(m_P3());
}

void VelboTriangle::setNodeP1(const VelboNode2D& P1)
{
    // The order hold, set, prune matters. Pruning before m_setP1 would find the new node unused
    // and free it; the shared_ptr keeps it alive while copies also point to it.
    std::shared_ptr<VelboNode2D> node(new VelboNode2D(P1));
    m_holdNode(node);
    m_setP1(node.get());
    m_releaseUnusedNodes();
}

void VelboTriangle::setNodeP2(const VelboNode2D& P2)
{
    std::shared_ptr<VelboNode2D> node(new VelboNode2D(P2));
    m_holdNode(node);
    m_setP2(node.get());
    m_releaseUnusedNodes();
}

void VelboTriangle::setNodeP3(const VelboNode2D& P3)
{
    std::shared_ptr<VelboNode2D> node(new VelboNode2D(P3));
    m_holdNode(node);
    m_setP3(node.get());
    m_releaseUnusedNodes();
}

void VelboTriangle::m_holdNode(const std::shared_ptr<VelboNode2D>& node)
{
    m_heldNodes.push_back(node);
}

void VelboTriangle::m_releaseUnusedNodes()
{
    // A held node may serve more than one vertex (setP2(P1())), so it goes
    // only when none uses it; copies sharing it keep it alive.
    const VelboNode2D* const used[3] = {m_P1(), m_P2(), m_P3()};
    // True for a held node that none of the three current vertices points to; the comparison is by
    // address.
    const auto unused = [&used](const std::shared_ptr<VelboNode2D>& held) {
        return std::find(std::begin(used), std::end(used), held.get()) == std::end(used);
    };
    // Erase-remove drops the unused entries, and the last shared_ptr to go frees its node.
    m_heldNodes.erase(std::remove_if(m_heldNodes.begin(), m_heldNodes.end(), unused), m_heldNodes.end());
}

// Vertex k is the start of edge k. It is null while that edge is missing, as in a sub-triangle
// before setEdgesIncluded.
VelboNode2D* VelboTriangle::m_P1() const
{
    return m_edge1 != nullptr ? m_edge1->getNodeStart() : nullptr;
}

VelboNode2D* VelboTriangle::m_P2() const
{
    return m_edge2 != nullptr ? m_edge2->getNodeStart() : nullptr;
}

VelboNode2D* VelboTriangle::m_P3() const
{
    return m_edge3 != nullptr ? m_edge3->getNodeStart() : nullptr;
}

// A vertex is the start of its own edge and the end of the previous one (P1 ends edge 3). Both are
// written to keep the ring closed, so all three edges must exist.
void VelboTriangle::m_setP1(VelboNode2D* P1)
{
    m_edge1->setNodeStart(P1);
    m_edge3->setNodeEnd(P1);
}

void VelboTriangle::m_setP2(VelboNode2D* P2)
{
    m_edge2->setNodeStart(P2);
    m_edge1->setNodeEnd(P2);
}

void VelboTriangle::m_setP3(VelboNode2D* P3)
{
    m_edge3->setNodeStart(P3);
    m_edge2->setNodeEnd(P3);
}

// Index 0, 1 or 2 gives P1, P2 or P3; any other index gives null.
VelboNode2D* VelboTriangle::nodeAt(int i) const
{
    switch (i) {
    case 0:
        return m_P1();
    case 1:
        return m_P2();
    case 2:
        return m_P3();
    default:
        return nullptr;
    }
}

int VelboTriangle::sizeOfNodes() const
{
    return 3;
}

// A null node or an index outside 0..2 is refused with false and changes nothing. A node set here
// is not held by the triangle.
bool VelboTriangle::setNode(VelboNode2D* node, int i)
{
    if (node == nullptr) {
        return false;
    }
    switch (i) {
    case 0:
        m_setP1(node);
        break;
    case 1:
        m_setP2(node);
        break;
    case 2:
        m_setP3(node);
        break;
    default:
        return false;
    }
    m_releaseUnusedNodes();
    return true;
}

VelboEdge2D* VelboTriangle::edgeAt(int i) const
{
    switch (i) {
    case 0:
        return m_edge1;
    case 1:
        return m_edge2;
    case 2:
        return m_edge3;
    default:
        return nullptr;
    }
}

int VelboTriangle::sizeOfEdges() const
{
    return 3;
}

bool VelboTriangle::elementIsSolid() const
{
    return true;
}

int VelboTriangle::typeOfStruElement() const
{
    return ELEM_TRIANGLE;
}

double VelboTriangle::elementCalcArea() const
{
    // All three vertices are dereferenced, so they must be set.
    const VelboNode2D& p1 = *m_P1();
    const VelboNode2D& p2 = *m_P2();
    const VelboNode2D& p3 = *m_P3();
    return triangleArea(p1.xn(), p1.yn(), p2.xn(), p2.yn(), p3.xn(), p3.yn());
}

VelboNode2D VelboTriangle::elementCalcBarycenter() const
{
    const VelboNode2D& p1 = *m_P1();
    const VelboNode2D& p2 = *m_P2();
    const VelboNode2D& p3 = *m_P3();
    // Plain mean of the vertices with id 0; for example (0,0), (3,0), (0,6) gives (1,2).
    return VelboNode2D((p1.xn() + p2.xn() + p3.xn()) / 3, (p1.yn() + p2.yn() + p3.yn()) / 3, 0);
}

VelboAreaProperties VelboTriangle::elementCalcAreaProperties() const
{
    const VelboNode2D& p1 = *m_P1();
    const VelboNode2D& p2 = *m_P2();
    const VelboNode2D& p3 = *m_P3();
    return VelboTriangleIntegral::areaProperties(p1.xn(), p1.yn(), p2.xn(), p2.yn(), p3.xn(), p3.yn());
}

double VelboTriangle::elementYtop() const
{
    // The top is the smallest y and the bottom the largest, the same convention as bounding.
    return std::min({m_P1()->yn(), m_P2()->yn(), m_P3()->yn()});
}

double VelboTriangle::elementYbot() const
{
    return std::max({m_P1()->yn(), m_P2()->yn(), m_P3()->yn()});
}

VelboMesh* VelboTriangle::meshMake()
{
    // The mesh works on a deep copy whose half-edges are released, because the mesh collects and
    // deletes them itself. The original triangle is changed only by recording the mesh.
    VelboMesh* mesh = new VelboMesh(this);
    VelboTriangle* triangle = copy();
    triangle->releaseEdges();
    mesh->setTriangleFirst(triangle);
    mesh->setTriangleLast(triangle);

    // Node chain P1 -> P2 -> P3 of the copy.
    VelboNode2D* last = nullptr;
    // Null vertices are skipped, so the chain links whichever nodes exist and the last one found
    // becomes the mesh's last node.
    for (VelboNode2D* node : {triangle->m_P1(), triangle->m_P2(), triangle->m_P3()}) {
        if (node == nullptr) {
            continue;
        }
        if (last == nullptr) {
            mesh->setNodeFirst(node);
        } else {
            last->setNextNode(node);
            node->setBeforeNode(last);
        }
        last = node;
    }
    mesh->setNodeLast(last);

    elementSetMesh(mesh);
    return mesh;
}

VelboSectionForces VelboTriangle::elementForcesByLaw(const FuncLinear& planeStrain) const
{
    VelboSectionForces forces;
    // Non-null once meshMake has recorded a mesh; the result is then the mesh's sum over its
    // sub-triangles.
    if (mesh() != nullptr) {
        forces += mesh()->triangleForcesByLaw(planeStrain);
    } else {
        forces += m_elementForcesByLaw(planeStrain);
    }
    return forces;
}

VelboSectionForces VelboTriangle::elementForceRatesByLaw(const FuncLinear& planeStrain,
                                                         const FuncLinear& strainRate) const
{
    VelboSectionForces rates;
    if (mesh() != nullptr) {
        rates += mesh()->triangleForceRatesByLaw(planeStrain, strainRate);
    } else {
        rates += m_elementForceRatesByLaw(planeStrain, strainRate);
    }
    return rates;
}

int VelboTriangle::pieceCoefficients(const Func1* piece, double* a, double* b, double* c)
{
    // Reads the piece's own type tag. Null is passed on as FUNC1_UNKNOWN, which m_pieceCoeff
    // rejects as an unknown type.
    return m_pieceCoeff(piece, piece != nullptr ? piece->func1Type() : Func1::FUNC1_UNKNOWN, a, b, c);
}

// Maps each supported piece onto sigma(e) = a*e^2 + b*e + c: a constant 5 gives (0, 0, 5) and a
// linear 2e + 1 gives (0, 2, 1). The type tag chooses the cast, and a piece whose dynamic type
// does not match that tag yields FUNC1_ERR_CASTING.
int VelboTriangle::m_pieceCoeff(const Func1* piece, int type, double* a, double* b, double* c)
{
    switch (type) {
    case Func1::FUNC1_CONST: {
        const FuncConst* f = dynamic_cast<const FuncConst*>(piece);
        if (f == nullptr) {
            return Func1::FUNC1_ERR_CASTING;
        }
        *a = 0.0;
        *b = 0.0;
        *c = f->c();
        return Func1::FUNC1_ERR_OK;
    }
    case Func1::FUNC1_LINEAR: {
        const FuncLinear* f = dynamic_cast<const FuncLinear*>(piece);
        if (f == nullptr) {
            return Func1::FUNC1_ERR_CASTING;
        }
        *a = 0.0;
        *b = f->b();
        *c = f->c();
        return Func1::FUNC1_ERR_OK;
    }
    case Func1::FUNC1_PARABOLA: {
        const FuncParabola* f = dynamic_cast<const FuncParabola*>(piece);
        if (f == nullptr) {
            return Func1::FUNC1_ERR_CASTING;
        }
        *a = f->a();
        *b = f->b();
        *c = f->c();
        return Func1::FUNC1_ERR_OK;
    }
    default:
        return Func1::FUNC1_ERR_TYPE_UNKNOWN;
    }
}

int VelboTriangle::m_lawCoeffQuadLinearConst(double strain, double* a, double* b, double* c) const
{
    const VelboCostitutiveLaw* law = getCostitutiveLaw();
    if (law == nullptr) {
        return Func1::FUNC1_ERR_CASTING;
    }
    int funcIndex = -1;
    int err = Func1::FUNC1_ERR_OK;
    // typeFx names the piece kind at this strain and reports its index through funcIndex. Its
    // error is returned before any piece is read.
    const int type = law->typeFx(strain, &funcIndex, &err);
    if (err != Func1::FUNC1_ERR_OK) {
        return err;
    }
    return m_pieceCoeff(law->getFuncAt(funcIndex), type, a, b, c);
}

// One piece serves the whole triangle: the one the law uses at the strain of the barycentre's y.
// With eps(y) = 0.001*y + 0.0005 and barycentre y = 2, the strain is 0.0025 and that piece is
// read. A missing law is reported as a casting error.
int VelboTriangle::m_pieceAtBarycentre(const FuncLinear& planeStrain, double* alpha, double* beta,
                                        double* gamma) const
{
    const VelboCostitutiveLaw* law = getCostitutiveLaw();
    if (law == nullptr) {
        return Func1::FUNC1_ERR_CASTING;
    }
    const double yG = elementCalcBarycenter().yn();
    const double strain = planeStrain.valueFx(yG, nullptr);
    int err = m_lawCoeffQuadLinearConst(strain, alpha, beta, gamma);
    if (err == Func1::FUNC1_ERR_OUTLIMITS) {
        // Past the last internal limit and out of the outer limits: the law's
        // own evaluation still uses its last piece there, and so do we.
        const int last = static_cast<int>(law->getInternalLimits().size());
        const Func1* piece = law->getFuncAt(last);
        err = m_pieceCoeff(piece, piece != nullptr ? piece->func1Type() : Func1::FUNC1_UNKNOWN, alpha, beta,
                           gamma);
    }
    return err;
}

VelboSectionForces VelboTriangle::m_elementForcesByLaw(const FuncLinear& planeStrain) const
{
    double alpha = 0.0;
    double beta = 0.0;
    double gamma = 0.0;
    // When no piece can be read, the result is zero forces rather than an error.
    if (m_pieceAtBarycentre(planeStrain, &alpha, &beta, &gamma) != Func1::FUNC1_ERR_OK) {
        return VelboSectionForces();
    }

    // sigma(y) = a*y^2 + b*y + c under eps(y) = g*y + e0.
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    VelboTriangleIntegral::stressInY(alpha, beta, gamma, planeStrain.b(), planeStrain.c(), &a, &b, &c);
    return m_integralInY(a, b, c);
}

VelboSectionForces VelboTriangle::m_elementForceRatesByLaw(const FuncLinear& planeStrain,
                                                           const FuncLinear& strainRate) const
{
    double alpha = 0.0;
    double beta = 0.0;
    double gamma = 0.0;
    if (m_pieceAtBarycentre(planeStrain, &alpha, &beta, &gamma) != Func1::FUNC1_ERR_OK) {
        return VelboSectionForces();
    }

    // The rate of sigma(y) as a*y^2 + b*y + c, integrated as a stress.
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    // gamma is not passed: the law's constant term does not change with strain, so it drops out of
    // the rate.
    VelboTriangleIntegral::rateInY(alpha, beta, planeStrain.b(), planeStrain.c(), strainRate.b(), strainRate.c(), &a,
                                   &b, &c);
    return m_integralInY(a, b, c);
}

VelboSectionForces VelboTriangle::m_integralInY(double a, double b, double c) const
{
    double fz = 0.0;
    double mx = 0.0;
    double my = 0.0;
    // The area properties are recomputed from the vertices on each call.
    VelboTriangleIntegral::forces(a, b, c, elementCalcAreaProperties(), &fz, &mx, &my);
    VelboSectionForces forces;
    forces.setFz(fz);
    forces.setMx(mx);
    forces.setMy(my);
    return forces;
}

// Sets both link directions and records edge 1 as the element's first edge, which is where
// triangleSlice and the remesh walks start.
void VelboTriangle::triangleEdgesReNext()
{
    m_edge1->setNextEdge(m_edge2);
    m_edge1->setBeforeEdge(m_edge3);
    m_edge2->setNextEdge(m_edge3);
    m_edge2->setBeforeEdge(m_edge1);
    m_edge3->setNextEdge(m_edge1);
    m_edge3->setBeforeEdge(m_edge2);
    elementSetFirst(m_edge1);
}

void VelboTriangle::m_adoptRing()
{
    // Used on sub-triangles after setEdgesIncluded, which places the edges but does not link them.
    // Clearing the sliced flags lets a later slicing pass treat the edges as whole.
    triangleEdgesReNext();
    m_edge1->setUnsliced();
    m_edge2->setUnsliced();
    m_edge3->setUnsliced();
}

bool VelboTriangle::setEdgesIncluded(VelboEdge2D* edge1, VelboEdge2D* edge2)
{
    // The two edges must chain, with edge1 ending where edge2 starts, or nothing changes. A
    // different previous edge in a slot is deleted; sub-triangle slots start null, so nothing is
    // deleted there. Edge 3 is reused or created and runs from edge2's end to edge1's start; links
    // are left to triangleEdgesReNext.
    if (edge1 == nullptr || edge2 == nullptr || edge1->getNodeEnd() != edge2->getNodeStart()) {
        return false;
    }
    if (m_edge1 != edge1) {
        delete m_edge1;
        m_edge1 = edge1;
    }
    edge1->setElement(this);
    if (m_edge2 != edge2) {
        delete m_edge2;
        m_edge2 = edge2;
    }
    edge2->setElement(this);
    if (m_edge3 == nullptr) {
        m_edge3 = new VelboEdge2D(this, false);
    }
    m_edge3->setNodes(edge2->getNodeEnd(), edge1->getNodeStart());
    return true;
}

bool VelboTriangle::setEdgesIncluded(VelboEdge2D* edge1, VelboEdge2D* edge2, VelboEdge2D* edge3)
{
    // The three edges must close a ring, with edge3 ending where edge1 starts, or the call returns
    // false with nothing changed. Each slot is then replaced as in the two-edge form, and every
    // edge is pointed at this triangle.
    if (edge1 == nullptr || edge2 == nullptr || edge3 == nullptr
        || edge1->getNodeEnd() != edge2->getNodeStart()
        || edge2->getNodeEnd() != edge3->getNodeStart()
        || edge3->getNodeEnd() != edge1->getNodeStart()) {
        return false;
    }
    VelboEdge2D** own[3] = {&m_edge1, &m_edge2, &m_edge3};
    VelboEdge2D* given[3] = {edge1, edge2, edge3};
    for (int k = 0; k < 3; ++k) {
        if (*own[k] != given[k]) {
            delete *own[k];
            *own[k] = given[k];
        }
        given[k]->setElement(this);
    }
    return true;
}

double VelboTriangle::triangleArea(double x1, double y1, double x2, double y2, double x3, double y3)
{
    // Half the absolute cross product of the two sides from the first point, so vertex order does
    // not matter. For example, (0,0), (4,0), (0,3) gives 0.5*|4*3 - 0*0| = 6.
    return 0.5 * std::fabs((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1));
}

void VelboTriangle::bounding(double* xtop, double* ytop, double* xbot, double* ybot) const
{
    const VelboNode2D& p1 = *m_P1();
    const VelboNode2D& p2 = *m_P2();
    const VelboNode2D& p3 = *m_P3();
    *xtop = std::min({p1.xn(), p2.xn(), p3.xn()});
    *ytop = std::min({p1.yn(), p2.yn(), p3.yn()});
    *xbot = std::max({p1.xn(), p2.xn(), p3.xn()});
    *ybot = std::max({p1.yn(), p2.yn(), p3.yn()});
}

bool VelboTriangle::triangleIsWellDefined() const
{
    // Checked in order, so an edge's own check runs only when all three edges exist.
    return m_edge1 != nullptr && m_edge2 != nullptr && m_edge3 != nullptr
        && m_edge1->edgeIsWellDefined() && m_edge2->edgeIsWellDefined() && m_edge3->edgeIsWellDefined();
}

int VelboTriangle::triangleAreaSign() const
{
    // Maps edgeDotProd of edge 1 with edge 2 onto -1, 0 or 1; only an exact zero gives 0.
    const double cross = m_edge1->edgeDotProd(m_edge2);
    if (cross < 0.0) {
        return -1;
    }
    if (cross > 0.0) {
        return 1;
    }
    return 0;
}

bool VelboTriangle::intersected(const double* ray, const Func2Linear* rayf, double onLine) const
{
    // Both or neither ray gives false.
    if (!onlyOneRay(ray, rayf)) {
        return false;
    }
    const VelboNode2D& p1 = *m_P1();
    const VelboNode2D& p2 = *m_P2();
    const VelboNode2D& p3 = *m_P3();
    if (ray != nullptr) {
        const double c = *ray;
        // Strict on both sides: a vertex exactly at c does not count. Vertex ys 0, 2, 4 cross c =
        // 2, but 0, 2, 2 do not.
        return std::min({p1.yn(), p2.yn(), p3.yn()}) < c && c < std::max({p1.yn(), p2.yn(), p3.yn()});
    }
    const int s1 = VelboEdge2D::sideOfLine(*rayf, p1, onLine);
    const int s2 = VelboEdge2D::sideOfLine(*rayf, p2, onLine);
    const int s3 = VelboEdge2D::sideOfLine(*rayf, p3, onLine);
    // Vertices that sideOfLine places on the line, within onLine, are neutral; the line must have
    // vertices strictly on both sides.
    const bool positive = s1 > 0 || s2 > 0 || s3 > 0;
    const bool negative = s1 < 0 || s2 < 0 || s3 < 0;
    return positive && negative;
}

VelboNode2D* VelboTriangle::triangleSlice(int* nbEdges, int* nbNodes, const double* yray, const Func2Linear* fray,
                                          double onLine)
{
    // Walks the ring from the first edge. The counters are added to and never reset, so the caller
    // sets their starting values.
    VelboEdge2D* const first = elementFirstEdge();
    VelboNode2D* firstNode = nullptr;
    VelboNode2D* lastNode = nullptr;
    VelboEdge2D* edge = first;
    int steps = 0;
    do {
        // A broken link, or more than kMaxRingSteps steps, sets *nbEdges to -1 and returns
        // whatever nodes were already chained.
        if (edge == nullptr || ++steps > kMaxRingSteps) {
            *nbEdges = -1;
            return firstNode;
        }
        if (edge->isSliced()) {
            // Half of a side the neighbour has already split in this pass.
            *nbEdges += 1;
            edge = edge->getNext();
            continue;
        }
        // A crossed edge yields its new node. An uncrossed one yields null and is passed over
        // without being counted.
        VelboNode2D* node = edge->edgeSlice(yray, fray, onLine);
        if (node == nullptr) {
            edge = edge->getNext();
            continue;
        }
        *nbNodes += 1;
        if (firstNode == nullptr) {
            firstNode = node;
        } else {
            lastNode->setNextNode(node);
            node->setBeforeNode(lastNode);
        }
        lastNode = node;
        *nbEdges += 2;
        // Both halves of the split count, and the walk steps past the edge that follows this one,
        // taken as the other half.
        edge = edge->getNext()->getNext();
    } while (edge != first);
    return firstNode;
}

VelboTriangle* VelboTriangle::triangleRemesh1() const
{
    // Ring U -> N -> V -> W -> U, with U -> N, N -> V the halves of the split side.
    VelboEdge2D* const first = elementFirstEdge();
    VelboEdge2D* un = nullptr;
    VelboEdge2D* edge = first;
    int steps = 0;
    do {
        if (edge == nullptr || edge->getNext() == nullptr || ++steps > kMaxRingSteps) {
            return nullptr;
        }
        if (edge->edgeIsAligned(edge->getNext())) {
            un = edge;
            break;
        }
        edge = edge->getNext();
    } while (edge != first);
    if (un == nullptr) {
        return nullptr;
    }

    VelboEdge2D* const nv = un->getNext();
    VelboEdge2D* const vw = nv->getNext();
    VelboEdge2D* const wu = un->getBefore();
    // The ring must be exactly these four, chained; then neither triangle
    // below can refuse its edges and nothing is moved on failure.
    if (vw == nullptr || wu == nullptr || vw->getNext() != wu || wu->getNext() != un
        || nv->getNodeEnd() != vw->getNodeStart() || vw->getNodeEnd() != wu->getNodeStart()
        || wu->getNodeEnd() != un->getNodeStart() || un->getNodeEnd() != nv->getNodeStart()) {
        return nullptr;
    }

    const VelboCostitutiveLaw* law = getCostitutiveLaw();
    // (N, V, W), closed by its own W -> N.
    VelboTriangle* t1 = new VelboTriangle(law, true);
    t1->setEdgesIncluded(nv, vw);
    // (N, W, U).
    VelboTriangle* t2 = new VelboTriangle(law, false);
    t2->setEdgesIncluded(t1->m_edge3->edgeFlipAndTwin(), wu, un);

    // Each three-edge ring is linked and its sliced flags cleared. Both sub-triangles leave their
    // half-edges to the holder, and t1 -> t2 is returned chained for the caller to splice in.
    t1->m_adoptRing();
    t2->m_adoptRing();
    t1->releaseEdges();
    t2->releaseEdges();
    t1->setNextTriangle(t2);
    t2->setBeforeTriangle(t1);
    return t1;
}

VelboTriangle* VelboTriangle::triangleRemesh2() const
{
    // Ring U -> N1 -> L -> N2 -> W -> U, L alone on its side of the ray.
    VelboEdge2D* const first = elementFirstEdge();
    VelboEdge2D* aligned[2] = {nullptr, nullptr};
    int found = 0;
    VelboEdge2D* edge = first;
    int steps = 0;
    // Two aligned pairs mark the two split sides, and the walk stops as soon as both are found.
    do {
        if (edge == nullptr || edge->getNext() == nullptr || ++steps > kMaxRingSteps) {
            return nullptr;
        }
        if (edge->edgeIsAligned(edge->getNext())) {
            aligned[found++] = edge;
        }
        edge = edge->getNext();
    } while (edge != first && found < 2);
    if (found < 2) {
        return nullptr;
    }
    // Orders the pairs so aligned[0] is U -> N1: its successor must end at L, where the other pair
    // starts. If the pairs were found the other way round they are swapped.
    if (aligned[0]->getNext()->getNodeEnd() != aligned[1]->getNodeStart()) {
        std::swap(aligned[0], aligned[1]);
    }

    VelboEdge2D* const un1 = aligned[0];
    VelboEdge2D* const n1l = un1->getNext();
    VelboEdge2D* const ln2 = aligned[1];
    VelboEdge2D* const n2w = ln2->getNext();
    VelboEdge2D* const wu = n2w->getNext();
    // The ring must be exactly these five, chained (see triangleRemesh1).
    if (n1l->getNext() != ln2 || wu == nullptr || wu->getNext() != un1
        || un1->getNodeEnd() != n1l->getNodeStart() || n1l->getNodeEnd() != ln2->getNodeStart()
        || ln2->getNodeEnd() != n2w->getNodeStart() || n2w->getNodeEnd() != wu->getNodeStart()
        || wu->getNodeEnd() != un1->getNodeStart()) {
        return nullptr;
    }

    const VelboCostitutiveLaw* law = getCostitutiveLaw();
    // (N1, L, N2), closed by its own N2 -> N1.
    VelboTriangle* t1 = new VelboTriangle(law, true);
    t1->setEdgesIncluded(n1l, ln2);
    // (N1, N2, W), closed by its own W -> N1.
    VelboTriangle* t2 = new VelboTriangle(law, true);
    t2->setEdgesIncluded(t1->m_edge3->edgeFlipAndTwin(), n2w);
    // (N1, W, U).
    VelboTriangle* t3 = new VelboTriangle(law, false);
    t3->setEdgesIncluded(t2->m_edge3->edgeFlipAndTwin(), wu, un1);

    for (VelboTriangle* t : {t1, t2, t3}) {
        t->m_adoptRing();
        t->releaseEdges();
    }
    t1->setNextTriangle(t2);
    t2->setBeforeTriangle(t1);
    t2->setNextTriangle(t3);
    t3->setBeforeTriangle(t2);
    return t1;
}

unsigned int VelboTriangle::instances()
{
    return m_instances;
}

// Storage of the class's objects. It is never destroyed, so that objects
// deleted while the process exits still find it.
static VelboStoragePool& triangleStorage()
{
    // A function-local static is built on first call, so the pool exists before any triangle is
    // allocated whatever the order of static initialization.
    static VelboStoragePool* const pool = new VelboStoragePool(sizeof(VelboTriangle));
    return *pool;
}

void* VelboTriangle::operator new(std::size_t size)
{
    // The live count rises only after allocate has returned.
    void* p = triangleStorage().allocate(size);
    ++m_instances;
    return p;
}

void VelboTriangle::operator delete(void* p, std::size_t size)
{
    // Null is ignored without touching the count. Otherwise the count falls and the block goes
    // back to the pool with its size.
    if (p == nullptr) {
        return;
    }
    --m_instances;
    triangleStorage().release(p, size);
}
