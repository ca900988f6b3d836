// Triangle meshes and their render normals.
#include "maxsdk/Mesh.h"

#include <cmath>
#include <stdexcept>

// The private storage behind Mesh. The public numVerts, numFaces, verts and faces only mirror
// verts and faces here, through SyncPointers. faceNormals, rverts and clusterNormals are caches
// rebuilt by buildNormals. normalsValid says whether those caches match the current vertices,
// faces and specified normals.
struct Mesh::Data {
    std::vector<Point3> verts;
    std::vector<Face> faces;
    // Starts with only the hidden channels, so getNumMaps() is 0 on a new mesh until setNumMaps or
    // setMapSupport grows it.
    std::vector<MeshMap> maps{std::size_t(NUM_HIDDENMAPS)}; // [0] = channel -2, [1] = -1, [2] = 0, ...
    std::vector<Point3> faceNormals;      // valid when faceNormalsValid
    bool faceNormalsValid = false;
    std::vector<RVertex> rverts;
    // RVertex::ern pointers aim into this vector. Clearing or reallocating it leaves them
    // dangling, which is why copies reset normalsValid.
    std::vector<RNormal> clusterNormals; // storage behind RVertex::ern
    std::vector<Point3> specified;       // per vertex, valid where hasSpecified
    // Kept the same length as verts by setNumVerts, so buildNormals can index both per vertex.
    std::vector<bool> hasSpecified;
    bool normalsValid = false;
    // Reset to the default Point3 on every out-of-range call, so a caller writing through the
    // returned reference does not change later results.
    Point3 noNormal; // what getFaceNormal hands out for a face out of range
};

// A negative count clamps to 0, and vnum always equals tv.size(). For example, setNumVerts(-3)
// leaves tv empty and vnum 0.
void MeshMap::setNumVerts(int n) {
    tv.resize(std::size_t(n > 0 ? n : 0));
    vnum = int(tv.size());
}

void MeshMap::setNumFaces(int n) {
    tf.resize(std::size_t(n > 0 ? n : 0));
    fnum = int(tf.size());
}

// SyncPointers makes an empty mesh report 0 vertices and 0 faces, with null verts and faces.
Mesh::Mesh() : d_(std::make_unique<Data>()) { SyncPointers(); }

// Data is copied member by member. The rebuild then happens on the next normal request, against
// this mesh's own storage.
Mesh::Mesh(const Mesh& other) : d_(std::make_unique<Data>(*other.d_)) {
    d_->normalsValid = false; // the copied ern pointers point into the other mesh
    SyncPointers();
}

// Keeps its own Data object and copies the contents into it. A self-assignment changes nothing and
// does not throw away valid normals.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this != &other) {
        *d_ = *other.d_;
        d_->normalsValid = false;
        SyncPointers();
    }
    return *this;
}

Mesh::~Mesh() = default;

// Must run after every resize of verts or faces, since a vector may move its storage. An empty
// vector is shown as null rather than as its data() pointer.
void Mesh::SyncPointers() {
    numVerts = int(d_->verts.size());
    numFaces = int(d_->faces.size());
    verts = d_->verts.empty() ? nullptr : d_->verts.data();
    faces = d_->faces.empty() ? nullptr : d_->faces.data();
}

// A negative count returns FALSE and changes nothing. Existing vertices keep their data. New
// vertices start with no specified normal.
BOOL Mesh::setNumVerts(int n) {
    if (n < 0) return FALSE;
    d_->verts.resize(std::size_t(n));
    d_->specified.resize(std::size_t(n));
    d_->hasSpecified.resize(std::size_t(n), false);
    d_->normalsValid = false;
    SyncPointers();
    return TRUE;
}

// Only channels that already have faces, that is supported ones, are resized. This keeps their map
// faces parallel to the geometry faces, while unsupported channels stay at zero faces.
BOOL Mesh::setNumFaces(int n) {
    if (n < 0) return FALSE;
    d_->faces.resize(std::size_t(n));
    for (MeshMap& m : d_->maps)
        if (m.fnum > 0) m.setNumFaces(n);
    d_->normalsValid = false;
    SyncPointers();
    return TRUE;
}

// Writes through the public verts pointer, so i must lie in [0, numVerts). Render normals are
// marked stale because vertex positions feed the face normals and corner angles.
void Mesh::setVert(int i, const Point3& p) {
    verts[i] = p;
    d_->normalsValid = false;
}

// Counts only the visible channels. For example, a maps size of NUM_HIDDENMAPS + 3 gives 3.
int Mesh::getNumMaps() const { return int(d_->maps.size()) - NUM_HIDDENMAPS; }

// Clamps to [0, MAX_MESHMAPS]. Shrinking drops the data of the removed channels, and the hidden
// channels are never removed.
void Mesh::setNumMaps(int n) {
    if (n < 0) n = 0;
    if (n > MAX_MESHMAPS) n = MAX_MESHMAPS;
    d_->maps.resize(std::size_t(n + NUM_HIDDENMAPS));
}

// Valid channels run from -NUM_HIDDENMAPS to getNumMaps() - 1. Outside that range the result is
// null.
MeshMap* Mesh::MapPtr(int mp) {
    if (mp < -NUM_HIDDENMAPS || mp >= getNumMaps()) return nullptr;
    return &d_->maps[std::size_t(mp + NUM_HIDDENMAPS)];
}

// The throwing form of MapPtr, used by callers that have already checked the channel.
MeshMap& Mesh::Map(int mp) {
    MeshMap* m = MapPtr(mp);
    if (!m) throw std::out_of_range("map channel out of range");
    return *m;
}

// A channel counts as supported exactly when it has at least one map face.
BOOL Mesh::mapSupport(int mp) const {
    if (mp < -NUM_HIDDENMAPS || mp >= getNumMaps()) return FALSE;
    return d_->maps[std::size_t(mp + NUM_HIDDENMAPS)].fnum > 0 ? TRUE : FALSE;
}

// Enabling a channel past the current count grows the list to mp + 1. For example, with 2 maps,
// setMapSupport(5, TRUE) gives 6 maps and sizes channel 5 to numFaces faces. Disabling a channel
// that does not exist does nothing. Enabling keeps existing map vertices, while disabling empties
// both the faces and the vertices.
void Mesh::setMapSupport(int mp, BOOL support) {
    if (mp < -NUM_HIDDENMAPS || mp >= MAX_MESHMAPS) return;
    if (mp >= getNumMaps()) {
        if (!support) return;
        setNumMaps(mp + 1);
    }
    MeshMap& m = Map(mp);
    if (support) {
        m.setNumFaces(numFaces);
    } else {
        m.setNumFaces(0);
        m.setNumVerts(0);
    }
}

// Returns 0 instead of throwing for a channel that does not exist.
int Mesh::getNumMapVerts(int mp) const {
    if (mp < -NUM_HIDDENMAPS || mp >= getNumMaps()) return 0;
    return d_->maps[std::size_t(mp + NUM_HIDDENMAPS)].vnum;
}

// Null both for a missing channel and for a channel with no vertices.
UVVert* Mesh::mapVerts(int mp) {
    MeshMap* m = MapPtr(mp);
    return m && !m->tv.empty() ? m->tv.data() : nullptr;
}

TVFace* Mesh::mapFaces(int mp) {
    MeshMap* m = MapPtr(mp);
    return m && !m->tf.empty() ? m->tf.data() : nullptr;
}

// Out-of-range channels are ignored. Render normals are not invalidated, since map data does not
// feed them.
void Mesh::setNumMapVerts(int mp, int n) {
    if (MeshMap* m = MapPtr(mp)) m->setNumVerts(n);
}

void Mesh::setNumMapFaces(int mp, int n) {
    if (MeshMap* m = MapPtr(mp)) m->setNumFaces(n);
}

// Faces that name a vertex the mesh lacks (malformed input) have no normal or centre.
static bool FaceValid(const Mesh& m, int face) {
    // Checks the face index and then each corner's vertex index against numVerts.
    if (face < 0 || face >= m.numFaces) return false;
    const Face& f = m.faces[face];
    return int(f.v[0]) < m.numVerts && int(f.v[1]) < m.numVerts && int(f.v[2]) < m.numVerts;
}

// Cross product of the two edges leaving corner 0. Its length is twice the triangle's area and its
// direction follows the winding v0, v1, v2. Invalid faces give a default Point3.
Point3 Mesh::FaceNormal(int face, bool normalize) const {
    if (!FaceValid(*this, face)) return Point3();
    const Face& f = d_->faces[std::size_t(face)];
    const Point3& a = d_->verts[f.v[0]];
    Point3 n = CrossProd(d_->verts[f.v[1]] - a, d_->verts[f.v[2]] - a);
    return normalize ? n.Normalize() : n;
}

Point3 Mesh::FaceCenter(int face) const {
    if (!FaceValid(*this, face)) return Point3();
    const Face& f = d_->faces[std::size_t(face)];
    return (d_->verts[f.v[0]] + d_->verts[f.v[1]] + d_->verts[f.v[2]]) / 3.f;
}

// Each vertex is transformed by tm when one is given. A mesh with no vertices returns the default
// Box3.
Box3 Mesh::getBoundingBox(const Matrix3* tm) const {
    Box3 box;
    for (const Point3& p : d_->verts) box += tm ? p * *tm : p;
    return box;
}

// Only marks render normals stale. The face-normal cache is reset by the next buildNormals, which
// runs before getFaceNormal reads it.
void Mesh::InvalidateGeomCache() { d_->normalsValid = false; }

void Mesh::buildRenderNormals() {
    if (!d_->normalsValid) buildNormals();
}

namespace {

// Union-find over the faces around one vertex.
int Find(std::vector<int>& parent, int i) {
    // Uses path halving: each visited node is re-pointed to its grandparent, which keeps the trees
    // shallow.
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

// The unit normal of every face.
void BuildFaceNormals(const Mesh& mesh, std::vector<Point3>& normals, bool& valid) {
    // Faces that name a missing vertex get the default Point3.
    normals.resize(std::size_t(mesh.numFaces));
    for (int f = 0; f < mesh.numFaces; ++f) normals[std::size_t(f)] = mesh.FaceNormal(f, true);
    valid = true;
}

// The angle at p between the edges to a and b. The cosine is clamped because rounding can push it
// slightly past ±1, where acos returns NaN. An equilateral corner gives about 1.047.
float CornerAngle(const Point3& p, const Point3& a, const Point3& b) {
    Point3 u = (a - p).Normalize(), v = (b - p).Normalize();
    float c = DotProd(u, v);
    c = c > 1.f ? 1.f : (c < -1.f ? -1.f : c);
    return std::acos(c);
}

} // namespace

// Each vertex gets either its specified normal or one normal per smoothing cluster of the faces
// around it. Clusters are found with union-find over shared smoothing-group bits.
void Mesh::buildNormals() {
    Data& d = *d_;
    const int nv = numVerts, nf = numFaces;
    // Face normals are computed here when some vertex without a specified
    // normal needs them, else on the first getFaceNormal (imported meshes
    // mostly specify every normal, and a mesh of them may never ask).
    bool allSpecified = true;
    // Stops at the first vertex without a specified normal. A mesh with no vertices counts as all
    // specified.
    for (int v = 0; v < nv && allSpecified; ++v) allSpecified = d.hasSpecified[std::size_t(v)];
    // Cleared first, so a skipped build leaves getFaceNormal to compute the normals from the
    // current geometry.
    d.faceNormalsValid = false;
    if (!allSpecified) BuildFaceNormals(*this, d.faceNormals, d.faceNormalsValid);

    // Faces around each vertex (counting sort), with the face's angle at the
    // vertex. A specified normal needs neither.
    auto needsFaces = [&](DWORD v) { return v < DWORD(nv) && !d.hasSpecified[v]; };
    // With every normal specified, gathered is 0, so start has a single entry and every gathering
    // loop is skipped.
    const int gathered = allSpecified ? 0 : nv, gatheredFaces = allSpecified ? 0 : nf;
    // Counting sort: each vertex's face count goes into start[v + 1], and the prefix sum turns the
    // counts into offsets. For example, counts 2 and 3 for vertices 0 and 1 give start = [0, 2,
    // 5].
    std::vector<int> start(std::size_t(gathered) + 1, 0);
    for (int f = 0; f < gatheredFaces; ++f)
        for (int c = 0; c < 3; ++c)
            if (needsFaces(d.faces[std::size_t(f)].v[c])) ++start[d.faces[std::size_t(f)].v[c] + 1];
    for (int v = 0; v < gathered; ++v) start[std::size_t(v) + 1] += start[std::size_t(v)];
    // The next free slot of each vertex, advanced as its corners are recorded.
    std::vector<int> fill(start.begin(), start.end() - 1);
    std::vector<int> around(std::size_t(start.back()));
    std::vector<float> angle(std::size_t(start.back()));
    for (int f = 0; f < gatheredFaces; ++f) {
        const Face& face = d.faces[std::size_t(f)];
        for (int c = 0; c < 3; ++c) {
            int v = int(face.v[c]);
            // A corner is recorded only when both other vertices of its face exist, since
            // CornerAngle reads all three positions.
            if (!needsFaces(face.v[c]) || int(face.v[(c + 1) % 3]) >= nv || int(face.v[(c + 2) % 3]) >= nv) continue;
            int slot = fill[std::size_t(v)]++;
            around[std::size_t(slot)] = f;
            angle[std::size_t(slot)] =
                CornerAngle(d.verts[std::size_t(v)], d.verts[face.v[(c + 1) % 3]], d.verts[face.v[(c + 2) % 3]]);
        }
    }

    // Rebuilt from scratch on each call, so no cluster normal survives from an earlier build.
    d.rverts.assign(std::size_t(nv), RVertex());
    d.clusterNormals.clear();
    // The offset of each vertex's first cluster normal in clusterNormals.
    std::vector<std::size_t> ernStart(std::size_t(gathered), 0);
    std::vector<int> parent, clusterOf;
    for (int v = 0; v < nv; ++v) {
        RVertex& rv = d.rverts[std::size_t(v)];
        if (d.hasSpecified[std::size_t(v)]) {
            // Normal count 1 plus the specified flag. The stored normal is a unit-length copy,
            // while the raw value stays in specified.
            rv.rFlags = SPECIFIED_NORMAL | 1;
            rv.rn = RNormal(d.specified[std::size_t(v)].Normalize(), 0);
            continue;
        }
        // The vertex's faces occupy slots b to e - 1 of around and angle.
        const int b = start[std::size_t(v)], e = start[std::size_t(v) + 1];
        // Faces that share a smoothing-group bit join one cluster (transitively).
        parent.resize(std::size_t(e - b));
        for (int i = 0; i < e - b; ++i) parent[std::size_t(i)] = i;
        // Holds the first local face that carried each of the 32 bits. Later faces with the same
        // bit are merged with it. For example, faces {1}, {1,2} and {2} form one cluster, while
        // {4} forms another.
        int firstWithBit[32];
        for (int& x : firstWithBit) x = -1;
        for (int i = 0; i < e - b; ++i) {
            DWORD g = d.faces[std::size_t(around[std::size_t(b + i)])].smGroup;
            for (int bit = 0; g; ++bit, g >>= 1) {
                if (!(g & 1)) continue;
                if (firstWithBit[bit] < 0) firstWithBit[bit] = i;
                else parent[std::size_t(Find(parent, i))] = Find(parent, firstWithBit[bit]);
            }
        }
        // One render normal per cluster, in the order of the clusters' first faces:
        // the corner-angle weighted mean of the cluster's face normals.
        const std::size_t base = d.clusterNormals.size();
        ernStart[std::size_t(v)] = base;
        clusterOf.assign(std::size_t(e - b), -1);
        int count = 0;
        for (int i = 0; i < e - b; ++i) {
            int f = around[std::size_t(b + i)];
            DWORD g = d.faces[std::size_t(f)].smGroup;
            // Faces with smoothing group 0 join no cluster and add nothing to this vertex's
            // normals.
            if (g == 0) continue;
            int r = Find(parent, i);
            // Clusters are numbered the first time they are seen, so their order follows the order
            // of their first faces.
            if (clusterOf[std::size_t(r)] < 0) {
                clusterOf[std::size_t(r)] = count++;
                d.clusterNormals.emplace_back(Point3(), 0);
            }
            RNormal& rn = d.clusterNormals[base + std::size_t(clusterOf[std::size_t(r)])];
            // Each face normal is weighted by the face's angle at this vertex. The groups of all
            // member faces are ORed together.
            rn.setNormal(rn.getNormal() + d.faceNormals[std::size_t(f)] * angle[std::size_t(b + i)]);
            rn.setSmGroup(rn.getSmGroup() | g);
        }
        for (int c = 0; c < count; ++c) {
            RNormal& rn = d.clusterNormals[base + std::size_t(c)];
            rn.setNormal(rn.getNormal().Normalize());
        }
        // Count 0 occurs when the vertex is in no face or only in faces with group 0.
        rv.rFlags = DWORD(count) & NORCT_MASK;
        // A single cluster keeps its normal inline in rn. Its entry is the last one appended, so
        // pop_back removes exactly it.
        if (count == 1) {
            rv.rn = d.clusterNormals.back();
            d.clusterNormals.pop_back();
        }
    }
    // Point the multi-normal vertices into the finished storage.
    for (int v = 0; v < nv; ++v) {
        RVertex& rv = d.rverts[std::size_t(v)];
        if (!rv.HasSpecifiedNormal() && rv.NormalCount() > 1) rv.ern = &d.clusterNormals[ernStart[std::size_t(v)]];
    }
    d.normalsValid = true;
}

// Rebuilds if stale. The pointer stays usable only until the next rebuild.
RVertex* Mesh::getRVertPtr(int vert) {
    buildRenderNormals();
    if (vert < 0 || vert >= numVerts) return nullptr;
    return &d_->rverts[std::size_t(vert)];
}

// Out-of-range vertices are ignored. n is stored as given and is normalized when the normals are
// built.
void Mesh::setNormal(int vert, const Point3& n) {
    if (vert < 0 || vert >= numVerts) return;
    d_->specified[std::size_t(vert)] = n;
    d_->hasSpecified[std::size_t(vert)] = true;
    d_->normalsValid = false;
}

// Keeps the vector's length, so it still matches verts.
void Mesh::clearSpecifiedNormals() {
    d_->hasSpecified.assign(d_->hasSpecified.size(), false);
    d_->normalsValid = false;
}

// Built on demand when buildNormals skipped the face normals because every vertex was specified.
// The reference is invalid after the next rebuild.
Point3& Mesh::getFaceNormal(int face) {
    buildRenderNormals();
    if (face < 0 || face >= numFaces) {
        d_->noNormal = Point3();
        return d_->noNormal;
    }
    if (!d_->faceNormalsValid) BuildFaceNormals(*this, d_->faceNormals, d_->faceNormalsValid);
    return d_->faceNormals[std::size_t(face)];
}
