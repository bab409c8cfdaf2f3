#pragma once

#include <cstddef>
#include <new>

// Force triple of an element or a section: axial force Fz and the moments
// Mx = sum F*y, My = sum F*x about the coordinate origin.
class VelboSectionForces
{
public:
    VelboSectionForces();
    VelboSectionForces(VelboSectionForces const& other);
    // Forces made without counting them as live, for many made at once on
    // other threads: the thread that reads the count adds them with
    // countMade() once those threads are done.
    struct Uncounted {};
    VelboSectionForces(double fz, double mx, double my, Uncounted);
    ~VelboSectionForces();

    VelboSectionForces& operator=(VelboSectionForces const& other);
    VelboSectionForces& operator+=(VelboSectionForces const& force);

    double fz() const { return m_fz; }
    double mx() const { return m_mx; }
    double my() const { return m_my; }

    void setFz(double fz) { m_fz = fz; }
    void setMx(double mx) { m_mx = mx; }
    void setMy(double my) { m_my = my; }

    // Takes the moments about (odx, ody) instead of the origin.
    void translate(double odx, double ody)
    {
        // A pure couple has the same moments about every point.
        if (m_fz == 0.0)
            return;
        m_my -= m_fz * odx;
        m_mx -= m_fz * ody;
    }
    // Turns (Mx, My) counter-clockwise by odegree degrees.
    void rotate(double odegree);
    // The same turn, from the cosine and sine that VelboNode2D::turnOf gives
    // for its angle, for many forces turned by one angle.
    void rotate(double cosine, double sine)
    {
        const double mx = m_mx * cosine - m_my * sine;
        const double my = m_mx * sine + m_my * cosine;
        m_mx = mx;
        m_my = my;
    }

    static unsigned int instances();
    // Counts as live `made` forces made Uncounted.
    static void countMade(unsigned int made);

    // Forces on the heap take their memory from malloc. The nothrow form
    // gives null when there is none, without throwing: a thread that has
    // never thrown would need memory of its own to throw, which may be
    // what ran out.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, const std::nothrow_t&) noexcept;

private:
    double m_fz;
    double m_mx;
    double m_my;

    static unsigned int m_instances;
};

VelboSectionForces operator+(VelboSectionForces const& f1, VelboSectionForces const& f2);
