/*
 * Builds the unit shapes as vertices of eight interleaved floats and triangles of 16-bit indices.
 * MakePrimitive has Shape pick a builder, then passes the mesh to FrontFirst, which reorders the
 * triangles by the normals it reads back from those floats. Builders take vertex numbers from how
 * much the mesh already holds, so a face's first number must be read before its own vertices go
 * in. The curved walls are laid out in rows that Grid joins.
 */
#include "platform/desktop/Primitives.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qv::desktop {
namespace {

void Vertex(MeshData& m, Vec3 p, Vec3 n, float u, float v) {
    m.vertices.insert(m.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, v});
}
// Also the number the next vertex will get. It must fit 16 bits; the full sphere reaches 180.
uint16_t Count(const MeshData& m) {
    return static_cast<uint16_t>(m.vertices.size() / 8);
}

MeshData Box() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Two axes across the face, so the corners go round it.
        const Vec3 a = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        // This makes a, b and n right-handed, so corners 0 to 3 run counter-clockwise seen from
        // outside. For n = (0, 0, 1), a is y and b is -x.
        const Vec3 b = Cross(n, a);
        const uint16_t base = Count(m);
        const float cu[4] = {-1, 1, 1, -1}, cv[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            const Vec3 p = (n + a * cu[i] + b * cv[i]) * 0.5f;
            Vertex(m, p, n, (cu[i] + 1) * 0.5f, (cv[i] + 1) * 0.5f);
        }
        m.indices.insert(m.indices.end(),
                         {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                          static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
    }
    return m;
}

// Joins rows of cols + 1 vertices, two triangles a cell. With base 0 and 7 columns, cell 2 of row
// 1 has i = 10 and j = 18 below it. The triangles face outwards only if the rows run from top to
// bottom and the angle grows from x towards z.
void Grid(MeshData& m, uint16_t base, int cols, int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const auto i = static_cast<uint16_t>(base + r * (cols + 1) + c);
            const auto j = static_cast<uint16_t>(i + cols + 1);
            m.indices.insert(m.indices.end(),
                             {i, static_cast<uint16_t>(i + 1), j, static_cast<uint16_t>(i + 1),
                              static_cast<uint16_t>(j + 1), j});
        }
    }
}

/// A sphere of radius 0.5; a capsule when `stretch` > 0 (the halves pulled apart by it).
MeshData Round(float stretch, int detail) {
    MeshData m;
    const int slices = detail ? 14 : 7, stacks = detail ? 10 : 4;
    // The equator row comes twice: once with the upper half, once with the lower.
    for (int row = 0; row <= stacks + 1; ++row) {
        const bool upper = row <= stacks / 2;
        // With 4 stacks, rows 2 and 3 both get r = 2. The band between them has no height in a
        // sphere and is the straight wall of a capsule.
        const int r = upper ? row : row - 1;
        const float phi = kPi * static_cast<float>(r) / stacks;  // 0 at the top
        // The last column repeats the first one's position, because the seam needs u = 0 on one
        // side and u = 1 on the other.
        for (int c = 0; c <= slices; ++c) {
            const float theta = 2 * kPi * static_cast<float>(c) / slices;
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            Vec3 p = n * 0.5f;
            p.y += upper ? stretch : -stretch;
            Vertex(m, p, n, static_cast<float>(c) / slices, 1 - static_cast<float>(r) / stacks);
        }
    }
    Grid(m, 0, slices, stacks + 1);
    return m;
}

MeshData Cylinder(int detail) {
    MeshData m;
    const int segments = detail ? 14 : 7;
    for (int side = 0; side < 2; ++side) {
        for (int c = 0; c <= segments; ++c) {
            const float t = 2 * kPi * static_cast<float>(c) / segments;
            const Vec3 n{std::cos(t), 0, std::sin(t)};
            Vertex(m, n * 0.5f + Vec3{0, side == 0 ? 0.5f : -0.5f, 0}, n, static_cast<float>(c) / segments,
                   side == 0 ? 1.0f : 0.0f);
        }
    }
    Grid(m, 0, segments, 1);
    // The caps need rim vertices of their own, since their normals point along y and the wall's
    // point outwards.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap == 0 ? 0.5f : -0.5f;
        const Vec3 n{0, cap == 0 ? 1.0f : -1.0f, 0};
        const uint16_t centre = Count(m);
        Vertex(m, {0, y, 0}, n, 0.5f, 0.5f);
        for (int c = 0; c <= segments; ++c) {
            const float t = 2 * kPi * static_cast<float>(c) / segments;
            Vertex(m, {std::cos(t) * 0.5f, y, std::sin(t) * 0.5f}, n, 0.5f + std::cos(t) * 0.5f,
                   0.5f + std::sin(t) * 0.5f);
        }
        for (int c = 0; c < segments; ++c) {
            const auto a = static_cast<uint16_t>(centre + 1 + c), b = static_cast<uint16_t>(centre + 2 + c);
            m.indices.insert(m.indices.end(), {centre, cap == 0 ? b : a, cap == 0 ? a : b});
        }
    }
    return m;
}

MeshData Plane() {
    MeshData m;
    const Vec3 up{0, 1, 0};
    Vertex(m, {-0.5f, 0, -0.5f}, up, 0, 0);
    Vertex(m, {0.5f, 0, -0.5f}, up, 1, 0);
    Vertex(m, {0.5f, 0, 0.5f}, up, 1, 1);
    Vertex(m, {-0.5f, 0, 0.5f}, up, 0, 1);
    m.indices = {0, 2, 1, 0, 3, 2};
    return m;
}

// A Mesh gets the box as well; the box and the plane have no use for `detail`.
MeshData Shape(PrimitiveShape shape, int detail) {
    switch (shape) {
        case PrimitiveShape::Sphere:
            return Round(0, detail);
        case PrimitiveShape::Capsule:
            return Round(0.5f, detail);
        case PrimitiveShape::Cylinder:
            return Cylinder(detail);
        case PrimitiveShape::Plane:
            return Plane();
        case PrimitiveShape::Box:
        case PrimitiveShape::Mesh:
            break;
    }
    return Box();
}

/// Triangles facing a side view's camera (normals towards -z) first, those facing away last.
/// Faces are drawn without culling, so a shape's hidden back drawn before its front would be
/// shaded and then covered; drawn after it, the depth test turns it away unshaded.
void FrontFirst(MeshData& m) {
    const size_t count = m.indices.size() / 3;
    std::vector<std::pair<float, size_t>> order(count);
    for (size_t t = 0; t < count; ++t) {
        float z = 0;
        // Float 5 of a vertex is its normal's z, so the sum runs from -3 (facing -z) to 3.
        for (size_t k = 0; k < 3; ++k) z += m.vertices[size_t{m.indices[t * 3 + k]} * 8 + 5];
        order[t] = {z, t};
    }
    // Stable, so equal sums keep the order they were built in. The box's two -z triangles, both at
    // -3, become the six indices kBoxFrontIndices counts.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint16_t> indices;
    indices.reserve(m.indices.size());
    for (const auto& [z, t] : order) indices.insert(indices.end(), &m.indices[t * 3], &m.indices[t * 3] + 3);
    m.indices = std::move(indices);
}

}  // namespace

MeshData MakePrimitive(PrimitiveShape shape, int detail) {
    MeshData m = Shape(shape, detail);
    FrontFirst(m);
    return m;
}

}  // namespace qv::desktop
