/*
 * A section point that keeps its current coordinates and a saved copy of them. The setters write
 * both, while translations and rotations move only the current pair. nodeSavingGeometry and
 * nodeRestoreGeometry copy between the two, so a caller can move a node and later bring it back.
 * The class-level operator new and delete keep a count of nodes that were allocated with new and
 * are still alive. A copy starts with no chain links, and an assignment keeps the target's links.
 */
#include "velbocore/velbonode2d.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "velbocore/velboglobal.h"

// Counts only nodes made by the class operator new and not yet freed; nodes on the stack or held
// as members are never counted.
unsigned int VelboNode2D::m_instances = 0;

namespace {
constexpr double kDegToRad = 0.017453292519943295;
}

// Starts at the origin, with the saved copy at the origin too.
VelboNode2D::VelboNode2D(int id)
    : VelboNode2D(0.0, 0.0, id)
{
}

VelboNode2D::VelboNode2D(double x, double y, int id)
    : VelboSectionObj(id),
      m_x(x),
      m_y(y),
      m_x_cache(x),
      m_y_cache(y),
      m_next(nullptr),
      m_before(nullptr)
{
}

// The copy starts outside every chain, with both links null, so it never points into the source's
// mesh chain.
VelboNode2D::VelboNode2D(const VelboNode2D& other)
    : VelboSectionObj(other.id()),
      m_x(other.m_x),
      m_y(other.m_y),
      m_x_cache(other.m_x_cache),
      m_y_cache(other.m_y_cache),
      m_next(nullptr),
      m_before(nullptr)
{
}

VelboNode2D& VelboNode2D::operator=(const VelboNode2D& other)
{
    // The chain links belong to the target's place in its mesh: keep them.
    setId(other.id());
    m_x = other.m_x;
    m_y = other.m_y;
    m_x_cache = other.m_x_cache;
    m_y_cache = other.m_y_cache;
    return *this;
}

// Compares the id and both coordinate pairs exactly, with no tolerance; the chain links play no
// part.
bool VelboNode2D::operator==(const VelboNode2D& other) const
{
    return id() == other.id() && m_x == other.m_x && m_y == other.m_y
        && m_x_cache == other.m_x_cache && m_y_cache == other.m_y_cache;
}

VelboNode2D::~VelboNode2D() = default;

int VelboNode2D::typeOfStruObject() const
{
    return OBJ_NODE;
}

std::string VelboNode2D::typeNameOfStruObject() const
{
    return "nodo";
}

// The clone takes the current coordinates as its saved copy too, so a moved node's earlier saved
// copy is not carried over, unlike the copy constructor.
VelboNode2D* VelboNode2D::clone() const
{
    return new VelboNode2D(m_x, m_y, id());
}

// Writing a coordinate also writes its saved copy, so a later nodeRestoreGeometry comes back to
// this value.
void VelboNode2D::setXn(double x)
{
    m_x = x;
    m_x_cache = x;
}

void VelboNode2D::setYn(double y)
{
    m_y = y;
    m_y_cache = y;
}

double VelboNode2D::measureDistanceFrom(const VelboNode2D* from) const
{
    return measureDistanceFromNodes(from, this);
}

// The plain Euclidean distance, so the order of the two nodes does not matter.
double VelboNode2D::measureDistanceFromNodes(const VelboNode2D* from, const VelboNode2D* to)
{
    const double dy = to->m_y - from->m_y;
    const double dx = to->m_x - from->m_x;
    return std::sqrt(dy * dy + dx * dx);
}

// Shifts by the vector from basePoint to toPoint: a base at (1,1) and a target at (4,5) move the
// node by (3,4). The saved copy is left alone.
void VelboNode2D::nodeTranslate(const VelboNode2D& toPoint, const VelboNode2D& basePoint)
{
    m_x += toPoint.m_x - basePoint.m_x;
    m_y += toPoint.m_y - basePoint.m_y;
}

void VelboNode2D::nodeTranslate(double deltaX, double deltaY)
{
    m_x += deltaX;
    m_y += deltaY;
}

// Turns about the origin, anticlockwise for a positive angle.
void VelboNode2D::nodeRotate(double degree)
{
    m_rotate(degree, m_x, m_y);
}

void VelboNode2D::nodeRotate(double degree, const VelboNode2D& basePoint)
{
    double c = 0.0;
    double s = 0.0;
    turnOf(degree, &c, &s);
    nodeRotate(c, s, basePoint);
}

void VelboNode2D::nodeRotate(double cosine, double sine, const VelboNode2D& basePoint)
{
    // Read the base first: it may be this very node.
    const double bx = basePoint.m_x;
    const double by = basePoint.m_y;
    const double x = m_x - bx;
    const double y = m_y - by;
    // Example: a 90-degree turn (cosine 0, sine 1) of (2,1) about (1,1) gives the offset (1,0),
    // which becomes (1,2).
    m_x = (x * cosine - y * sine) + bx;
    m_y = (x * sine + y * cosine) + by;
}

// Only the current pair is written; the saved copy stays, so a restore can be repeated.
void VelboNode2D::nodeRestoreGeometry()
{
    m_x = m_x_cache;
    m_y = m_y_cache;
}

void VelboNode2D::nodeSavingGeometry()
{
    m_x_cache = m_x;
    m_y_cache = m_y;
}

unsigned int VelboNode2D::instances()
{
    return m_instances;
}

void* VelboNode2D::operator new(std::size_t size)
{
    // The count goes up only after malloc succeeds, so a failed allocation throws bad_alloc and
    // leaves the count unchanged.
    void* p = std::malloc(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    ++m_instances;
    return p;
}

void VelboNode2D::operator delete(void* p)
{
    // Deleting null leaves the count unchanged.
    if (p == nullptr) {
        return;
    }
    --m_instances;
    std::free(p);
}

void VelboNode2D::m_rotate(double degree, double& x, double& y) const
{
    double c = 0.0;
    double s = 0.0;
    turnOf(degree, &c, &s);
    // Both results are computed before either is written, because ny needs the old x.
    const double nx = x * c - y * s;
    const double ny = x * s + y * c;
    x = nx;
    y = ny;
}

void VelboNode2D::turnOf(double degree, double* cosine, double* sine)
{
    // Quarter turns are exact; every other angle goes through sin and cos.
    if (degree == 90.0) {
        *sine = 1.0;
        *cosine = 0.0;
    } else if (degree == 180.0) {
        *sine = 0.0;
        *cosine = -1.0;
    } else if (degree == 270.0) {
        *sine = -1.0;
        *cosine = 0.0;
    } else {
        // Converts degrees to radians for std::sin and std::cos.
        const double rad = degree * kDegToRad;
        *sine = std::sin(rad);
        *cosine = std::cos(rad);
    }
}

std::ostream& operator<<(std::ostream& os, const VelboNode2D& obj)
{
    os << "VelboNode2d: id = (" << obj.xn() << "," << obj.yn() << ")" << '\n';
    return os;
}
