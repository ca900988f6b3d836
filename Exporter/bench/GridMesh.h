#pragma once
// The mesh the exporter benchmarks build: a heightfield of quads × quads quads
// (two triangles each) in one smoothing group, with map channel 1 spanning the
// unit square. Its corners are exact copies of each other, so a tolerant weld
// and an exact remap find the same vertices.
#include <cmath>
#include <vector>

#include "scene/SceneBuilder.h"

namespace zyexp::bench {

struct GridMesh {
    std::vector<Point3> verts;
    std::vector<Point3> uvs; // one per vertex
    zyscene::Triangles faces;

    explicit GridMesh(int quads)
    {
        for (int y = 0; y <= quads; ++y)
            for (int x = 0; x <= quads; ++x) {
                verts.emplace_back(float(x), float(y), 3.0f * std::sin(x * 0.05f) * std::cos(y * 0.07f));
                uvs.emplace_back(float(x) / quads, float(y) / quads, 0.0f);
            }
        for (int y = 0; y < quads; ++y)
            for (int x = 0; x < quads; ++x) {
                const int a = y * (quads + 1) + x, b = a + 1, c = a + quads + 2, d = a + quads + 1;
                faces.push_back({a, b, c});
                faces.push_back({a, c, d});
            }
    }

    // A new host object of the grid with its map channel.
    TriObject* object() const
    {
        TriObject* obj = zyscene::TriMesh(verts, faces);
        zyscene::SetMapChannel(obj, 1, uvs, faces);
        return obj;
    }
};

} // namespace zyexp::bench
