#pragma once

#include <cstddef>
#include <vector>

#include "section_fixture.h"

// The concrete of the cells of a grid of (nx + 1) x (ny + 1) nodes, listed
// row by row: each cell two triangles, cut along the diagonal from its
// corner (i, j) to (i + 1, j + 1) where `fromFirstCorner()` says so, asked
// once a cell in row order, and along the other diagonal elsewhere; the
// cells take the laws in turn.
template <typename Draw>
void gridCells(SectionFixture& s, const std::vector<VelboNode2D*>& grid, int nx, int ny,
               const std::vector<const VelboCostitutiveLaw*>& laws, Draw&& fromFirstCorner)
{
    const auto at = [&](int i, int j) { return grid[static_cast<std::size_t>(j * (nx + 1) + i)]; };
    int k = 0;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i, ++k) {
            const VelboCostitutiveLaw* law = laws[static_cast<std::size_t>(k) % laws.size()];
            if (fromFirstCorner()) {
                s.triangle(at(i, j), at(i + 1, j), at(i + 1, j + 1), law);
                s.triangle(at(i, j + 1), at(i, j), at(i + 1, j + 1), law);
            } else {
                s.triangle(at(i, j), at(i + 1, j), at(i, j + 1), law);
                s.triangle(at(i + 1, j + 1), at(i, j + 1), at(i + 1, j), law);
            }
        }
}
