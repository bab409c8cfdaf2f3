/*
 * Keeps a force triple with sum, shift and turn arithmetic, and counts the live objects in one
 * static tally. The counted constructors raise the tally and every destructor lowers it, including
 * that of an Uncounted force, so countMade must add those before they are destroyed. Heap forces
 * take their memory from malloc.
 */
#include "velbocore/velbosectionforces.h"

#include <cmath>
#include <cstdlib>

#include "velbocore/velbonode2d.h"

// Unsigned, so it must be raised before it is lowered: a destructor run on a zero count wraps it.
unsigned int VelboSectionForces::m_instances = 0;

VelboSectionForces::VelboSectionForces()
    : m_fz(0.0), m_mx(0.0), m_my(0.0)
{
    ++m_instances;
}

VelboSectionForces::VelboSectionForces(VelboSectionForces const& other)
    : m_fz(other.m_fz), m_mx(other.m_mx), m_my(other.m_my)
{
    ++m_instances;
}

VelboSectionForces::VelboSectionForces(double fz, double mx, double my, Uncounted)
    : m_fz(fz), m_mx(mx), m_my(my)
{
}

VelboSectionForces::~VelboSectionForces()
{
    --m_instances;
}

// Assignment only copies the values; no object is made, so the count stays as it is.
VelboSectionForces& VelboSectionForces::operator=(VelboSectionForces const& other)
{
    m_fz = other.m_fz;
    m_mx = other.m_mx;
    m_my = other.m_my;
    return *this;
}

VelboSectionForces& VelboSectionForces::operator+=(VelboSectionForces const& force)
{
    m_fz += force.m_fz;
    m_mx += force.m_mx;
    m_my += force.m_my;
    return *this;
}

void VelboSectionForces::rotate(double odegree)
{
    double c = 0.0;
    double s = 0.0;
    // Turned as the nodes are: quarter turns exactly.
    VelboNode2D::turnOf(odegree, &c, &s);
    rotate(c, s);
}

void VelboSectionForces::countMade(unsigned int made)
{
    m_instances += made;
}

void* VelboSectionForces::operator new(std::size_t size)
{
    if (void* p = std::malloc(size)) {
        return p;
    }
    // A null from malloc, even for a zero size, becomes bad_alloc, as the throwing form of new
    // requires.
    throw std::bad_alloc();
}

void* VelboSectionForces::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size);
}

void VelboSectionForces::operator delete(void* p) noexcept
{
    std::free(p);
}

void VelboSectionForces::operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

unsigned int VelboSectionForces::instances()
{
    return m_instances;
}

VelboSectionForces operator+(VelboSectionForces const& f1, VelboSectionForces const& f2)
{
    // A counted copy of f1, so the sum adds one live instance.
    VelboSectionForces sum(f1);
    sum += f2;
    return sum;
}
