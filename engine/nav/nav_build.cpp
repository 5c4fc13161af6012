// Recast build of a tiled mesh, the input hash and the disk cache format.

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/nav/nav_backend.h"

namespace engine::nav {

namespace {

// Polygons with flags 0 match no include mask in a Detour query filter, so only polygons given
// this bit can be found or walked on.
constexpr unsigned short kWalkFlag = 1;

// Word-wise mixing hash: input geometry can be megabytes, FNV byte by byte is too slow.
struct Hasher {
    // The state carries over from call to call, so one Hasher can digest several arrays in turn.
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    // The multiply and shift after the xor make order count: with the xor alone, swapping two
    // words would give the same hash.
    void word(std::uint64_t v) {
        v *= 0xff51afd7ed558ccdull;
        v ^= v >> 33;
        h ^= v;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 29;
    }
    // Takes eight bytes at a time through memcpy, which has no alignment demands. The rest goes
    // into a last word whose top byte carries the low eight bits of the length: 12 bytes give one
    // full word, then four tail bytes with 12 on top. An empty range still mixes one word.
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, b + i, 8);
            word(v);
        }
        std::uint64_t tail = 0;
        if (n > i) std::memcpy(&tail, b + i, n - i);
        word(tail ^ (static_cast<std::uint64_t>(n) << 56));
    }
};

// Recast objects must go back through their matching rcFree function. One overload per type lets
// Owned release whichever objects exist when build_tile returns early.
struct Freer {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Freer>;

// Smallest r with 2^r >= v: 1 gives 0, 5 gives 3 and 8 gives 3.
int ilog2_ceil(unsigned v) {
    int r = 0;
    while ((1u << r) < v) ++r;
    return r;
}

// Input shared by all worker threads, which only read it. The pointers own nothing; they refer to
// the arguments and locals of build_mesh, which joins its threads before it returns.
struct Job {
    const std::vector<float>* xyz;
    const std::vector<int>* indices;
    const std::vector<unsigned char>* areas;
    const std::vector<std::vector<int>>* buckets;  // triangles per tile
    rcConfig base;
    float bmin[3], bmax[3];
    int tiles_x = 0, tiles_z = 0;
    // Edge of a tile in world units, without the border.
    float tile_world = 0.0f;
    const NavMeshSettings* s;
};

// One tile: Recast's pipeline over the triangles touching the tile and its border.
bool build_tile(const Job& job, int tx, int tz, std::vector<int>& tris, std::vector<unsigned char>& areas,
                std::vector<unsigned char>& out, int& polys) {
    // An empty out with a true result means the tile has nothing to walk on, and build_mesh skips
    // it. A false result fails the whole build.
    out.clear();
    polys = 0;
    const auto& bucket = (*job.buckets)[static_cast<std::size_t>(tz * job.tiles_x + tx)];
    if (bucket.empty()) return true;

    rcConfig cfg = job.base;
    // The bounds grow by the border on each side so that erosion and regions at the tile edge see
    // the neighbouring geometry. With cs 0.3, 64 cells per tile, a border of 5 and an origin at 0,
    // tile 1 runs from 19.2 - 1.5 = 17.7 to 38.4 + 1.5 = 39.9, which is the 74 cells of cfg.width.
    cfg.bmin[0] = job.bmin[0] + static_cast<float>(tx) * job.tile_world - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[1] = job.bmin[1];
    cfg.bmin[2] = job.bmin[2] + static_cast<float>(tz) * job.tile_world - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = job.bmin[0] + static_cast<float>(tx + 1) * job.tile_world + static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[1] = job.bmax[1];
    cfg.bmax[2] = job.bmin[2] + static_cast<float>(tz + 1) * job.tile_world + static_cast<float>(cfg.borderSize) * cfg.cs;

    // Both buffers belong to the calling worker and keep their capacity from tile to tile.
    tris.clear();
    areas.clear();
    const auto& idx = *job.indices;
    for (int t : bucket) {
        // The copied indices still refer to the full vertex array, so that array is passed whole
        // to the rasteriser. Areas are pushed in the same order, one per triangle.
        tris.insert(tris.end(), idx.begin() + t * 3, idx.begin() + t * 3 + 3);
        areas.push_back((*job.areas)[static_cast<std::size_t>(t)]);
    }

    rcContext ctx(false);
    Owned<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    const int nverts = static_cast<int>(job.xyz->size() / 3);
    if (!rcRasterizeTriangles(&ctx, job.xyz->data(), nverts, tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
        return false;
    // The filters need the solid heightfield, and their order matters: the first makes low steps
    // and kerbs walkable again, then the other two take away ledges and spots with too little
    // headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
    // The compact field replaces the solid one, so its memory goes back before the later stages
    // allocate theirs.
    solid.reset();
    // Shrinks the walkable area by the agent radius, so that what is left is where the agent's
    // centre may be.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    // The region step below floods along this distance field, so it has to come first.
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    Owned<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return false;
    // Everything in the tile was too steep, too low or eroded away; that is an empty tile and no
    // error.
    if (cset->nconts == 0) return true;
    Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
    Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return false;
    if (pmesh->npolys == 0) return true;
    if (pmesh->nverts >= 0xffff) return false;  // Detour indexes vertices with 16 bits

    // Recast leaves the polygon flags at zero for the user to fill in.
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = kWalkFlag;
    }

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the cell counts of the same names in cfg.
    p.walkableHeight = job.s->agent_height;
    p.walkableRadius = job.s->agent_radius;
    p.walkableClimb = job.s->agent_max_climb;
    // Place in the tile grid, which Detour uses to link neighbours. Its tile y is the world's z
    // axis.
    p.tileX = tx;
    p.tileY = tz;
    p.tileLayer = 0;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return false;
    // The blob is copied into a plain vector so that it can be kept, saved and instantiated many
    // times; Detour's own buffer is returned to its allocator.
    out.assign(data, data + size);
    dtFree(data);
    polys = pmesh->npolys;
    return true;
}

}  // namespace

// Covers the geometry and the settings that shape the mesh. build_threads is left out because it
// changes only the speed of a build. The sizes go in ahead of the data, and floats count by their
// bits, so even 0.0 and -0.0 differ.
std::uint64_t hash_input(const std::vector<float>& xyz, const std::vector<int>& indices, const NavMeshSettings& s) {
    Hasher h;
    h.word(xyz.size());
    h.bytes(xyz.data(), xyz.size() * sizeof(float));
    h.word(indices.size());
    h.bytes(indices.data(), indices.size() * sizeof(int));
    const float f[] = {s.cell_size, s.cell_height, s.agent_height, s.agent_radius, s.agent_max_climb,
                       s.agent_max_slope, s.edge_max_length, s.edge_max_error, s.detail_sample_distance,
                       s.detail_sample_max_error};
    h.bytes(f, sizeof f);
    // Changing the last number changes each hash, so load_from_disk turns down files saved under
    // the old one.
    const int i[] = {s.region_min_size, s.region_merge_size, s.tile_size, 2 /* format */};
    h.bytes(i, sizeof i);
    return h.h;
}

std::shared_ptr<const BuiltMesh> build_mesh(const std::vector<float>& xyz, const std::vector<int>& indices,
                                            const NavMeshSettings& s, std::uint64_t hash, std::string& error) {
    const int nverts = static_cast<int>(xyz.size() / 3);
    const int ntris = static_cast<int>(indices.size() / 3);
    if (nverts == 0 || ntris == 0) {
        error = "no static geometry";
        return nullptr;
    }
    // The bucket loop below reads vertices straight through these indices, so a bad one has to
    // stop the build here.
    for (int v : indices) {
        if (v < 0 || v >= nverts) {
            error = "a triangle index is out of range";
            return nullptr;
        }
    }

    Job job;
    job.s = &s;
    rcCalcBounds(xyz.data(), nverts, job.bmin, job.bmax);
    rcConfig& c = job.base;
    std::memset(&c, 0, sizeof c);
    // The lower limits keep the divisions by cs and ch below away from zero.
    c.cs = std::max(0.01f, s.cell_size);
    c.ch = std::max(0.01f, s.cell_height);
    c.walkableSlopeAngle = s.agent_max_slope;
    // Height and radius round up and climb rounds down, so rounding never grants the agent a
    // tighter gap or a higher step than asked. With cs 0.3 and ch 0.2, a height of 1.9 becomes 10
    // cells, a climb of 0.5 becomes 2 and a radius of 0.5 becomes 2.
    c.walkableHeight = static_cast<int>(std::ceil(s.agent_height / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / c.cs));
    c.maxEdgeLen = static_cast<int>(s.edge_max_length / c.cs);
    c.maxSimplificationError = s.edge_max_error;
    // The region settings are side lengths in cells, while Recast wants areas: 8 becomes 64.
    c.minRegionArea = s.region_min_size * s.region_min_size;
    c.mergeRegionArea = s.region_merge_size * s.region_merge_size;
    c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    c.tileSize = std::max(16, s.tile_size);
    // The border must be wider than the erosion, which also eats inwards from the outer rim of the
    // grid. A radius of 2 cells gives a border of 5, and a 64-cell tile then needs a grid of 74.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.tileSize + c.borderSize * 2;
    c.height = c.tileSize + c.borderSize * 2;
    // A distance of 0 turns height sampling off. Otherwise the setting counts cells: 6 at cs 0.3
    // samples every 1.8 units.
    c.detailSampleDist = s.detail_sample_distance < 0.9f ? 0.0f : c.cs * s.detail_sample_distance;
    c.detailSampleMaxError = c.ch * s.detail_sample_max_error;

    int gw = 0, gh = 0;
    rcCalcGridSize(job.bmin, job.bmax, c.cs, &gw, &gh);
    // Rounds up so that a partly filled last tile counts: 130 cells at 64 per tile give 3. There
    // is at least one tile even when the geometry has no extent along an axis.
    job.tiles_x = std::max(1, (gw + c.tileSize - 1) / c.tileSize);
    job.tiles_z = std::max(1, (gh + c.tileSize - 1) / c.tileSize);
    job.tile_world = static_cast<float>(c.tileSize) * c.cs;
    // Tile and polygon numbers share 22 bits of a 32-bit polygon reference; Detour needs the other
    // 10 for its salt. 100 tiles take 7 bits and leave 15, or 32768 polygons per tile; the limit
    // of 14 tile bits leaves 8, or 256 polygons.
    const int tile_bits = std::min(ilog2_ceil(static_cast<unsigned>(job.tiles_x * job.tiles_z)), 14);
    if (job.tiles_x * job.tiles_z > (1 << 14)) {
        error = "the level is too large for the tile grid (raise tile_size)";
        return nullptr;
    }
    const int poly_bits = 22 - tile_bits;

    // Area 0 means not walkable, and the marking below changes only triangles whose upward normal
    // is within the slope limit. Steep ones stay in the input, since they still block the way.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, s.agent_max_slope, xyz.data(), nverts, indices.data(), ntris, areas.data());

    // Each triangle goes to every tile its bounds (widened by the tile border) touch.
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(job.tiles_x * job.tiles_z));
    const float border = static_cast<float>(c.borderSize) * c.cs;
    for (int t = 0; t < ntris; ++t) {
        float mnx = 1e30f, mnz = 1e30f, mxx = -1e30f, mxz = -1e30f;
        for (int k = 0; k < 3; ++k) {
            // Height plays no part: the grid divides only the x-z plane, and each tile spans the
            // full height of the level.
            const float* v = &xyz[static_cast<std::size_t>(indices[static_cast<std::size_t>(t * 3 + k)]) * 3];
            mnx = std::min(mnx, v[0]);
            mxx = std::max(mxx, v[0]);
            mnz = std::min(mnz, v[2]);
            mxz = std::max(mxz, v[2]);
        }
        // With the origin at 0, a tile edge of 19.2 and a border of 1.5, a triangle from x 18 to
        // 20 gives floor(16.5 / 19.2) = 0 and floor(21.5 / 19.2) = 1, so it goes to both tiles.
        int x0 = static_cast<int>(std::floor((mnx - border - job.bmin[0]) / job.tile_world));
        int x1 = static_cast<int>(std::floor((mxx + border - job.bmin[0]) / job.tile_world));
        int z0 = static_cast<int>(std::floor((mnz - border - job.bmin[2]) / job.tile_world));
        int z1 = static_cast<int>(std::floor((mxz + border - job.bmin[2]) / job.tile_world));
        // At the rim of the level the widening reaches tiles outside the grid, which would index
        // past the buckets.
        x0 = std::max(x0, 0);
        z0 = std::max(z0, 0);
        x1 = std::min(x1, job.tiles_x - 1);
        z1 = std::min(z1, job.tiles_z - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) buckets[static_cast<std::size_t>(z * job.tiles_x + x)].push_back(t);
    }
    job.xyz = &xyz;
    job.indices = &indices;
    job.areas = &areas;
    job.buckets = &buckets;

    const int ntiles = job.tiles_x * job.tiles_z;
    // Each tile has its own slot, allocated before the threads start, so workers store results
    // without a lock.
    std::vector<std::vector<unsigned char>> blobs(static_cast<std::size_t>(ntiles));
    std::vector<int> tile_polys(static_cast<std::size_t>(ntiles), 0);
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    // Workers draw tile numbers from a shared counter, so a slow tile holds up only its own
    // thread. After a failure no new tile is started, though those in progress run to their end.
    auto worker = [&] {
        std::vector<int> tris;
        std::vector<unsigned char> tile_areas;
        for (int i = next++; i < ntiles && !failed; i = next++) {
            if (!build_tile(job, i % job.tiles_x, i / job.tiles_x, tris, tile_areas,
                            blobs[static_cast<std::size_t>(i)], tile_polys[static_cast<std::size_t>(i)]))
                failed = true;
        }
    };
    // Zero or less means one thread per hardware thread, up to 8. The inner max covers
    // hardware_concurrency() returning 0 when the count is unknown.
    int threads = s.build_threads > 0 ? s.build_threads
                                      : std::min(8, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    threads = std::min(threads, ntiles);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread runs a worker as well.
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    worker();
    // The results may be read only after all threads are joined.
    for (auto& t : pool) t.join();
    if (failed) {
        error = "Recast failed on a tile (out of memory or too many vertices in one tile)";
        return nullptr;
    }

    auto out = std::make_shared<BuiltMesh>();
    out->hash = hash;
    // Origin and tile size must match the grid used above, since Detour finds the tile for a
    // position from them.
    rcVcopy(out->params.orig, job.bmin);
    out->params.tileWidth = job.tile_world;
    out->params.tileHeight = job.tile_world;
    out->params.maxTiles = 1 << tile_bits;
    out->params.maxPolys = 1 << poly_bits;
    // Tiles are gathered by index, whichever thread finished first, so their order does not depend
    // on timing.
    for (int i = 0; i < ntiles; ++i) {
        if (blobs[static_cast<std::size_t>(i)].empty()) continue;
        if (tile_polys[static_cast<std::size_t>(i)] > out->params.maxPolys) {
            error = "a tile has more polygons than the tile grid allows (lower tile_size)";
            return nullptr;
        }
        out->polygons += tile_polys[static_cast<std::size_t>(i)];
        out->tiles.push_back(std::move(blobs[static_cast<std::size_t>(i)]));
    }
    // Each tile can succeed and still be empty, so this case needs its own check.
    if (out->polygons == 0) {
        error = "no walkable surface (slopes too steep, or no room for an agent)";
        return nullptr;
    }
    return out;
}

// The caller owns the result, which is null on failure. Detour writes links into tile data, so
// each mesh gets its own copies and the blobs in m stay as built.
dtNavMesh* instantiate(const BuiltMesh& m) {
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh) return nullptr;
    if (dtStatusFailed(mesh->init(&m.params))) {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    for (const auto& blob : m.tiles) {
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(blob.size()), DT_ALLOC_PERM));
        std::memcpy(data, blob.data(), blob.size());
        // DT_TILE_FREE_DATA hands the buffer to the mesh, but only if the tile is accepted; on
        // failure it is still ours to free.
        if (dtStatusFailed(mesh->addTile(data, static_cast<int>(blob.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            dtFreeNavMesh(mesh);
            return nullptr;
        }
    }
    return mesh;
}

// ---- disk cache: magic, format, hash, params, polygon count, tile count, (size, bytes)*
namespace {
constexpr char kMagic[4] = {'O', 'V', 'N', 'M'};
// Layout of the file itself, separate from the number mixed in by hash_input.
constexpr std::uint32_t kFormat = 1;
}  // namespace

// Values are written as they lie in memory, so a file suits only programs with the same byte order
// and struct layout. A failure to create the folder is not checked here because opening the file
// then fails.
bool save_to_disk(const std::string& path, const BuiltMesh& m) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(kMagic, 4);
        f.write(reinterpret_cast<const char*>(&kFormat), sizeof kFormat);
        f.write(reinterpret_cast<const char*>(&m.hash), sizeof m.hash);
        f.write(reinterpret_cast<const char*>(&m.params), sizeof m.params);
        std::int32_t polys = m.polygons, count = static_cast<std::int32_t>(m.tiles.size());
        f.write(reinterpret_cast<const char*>(&polys), sizeof polys);
        f.write(reinterpret_cast<const char*>(&count), sizeof count);
        // The checksum covers the tile bytes; the header is checked field by field on loading.
        Hasher sum;
        for (const auto& t : m.tiles) {
            std::uint32_t n = static_cast<std::uint32_t>(t.size());
            f.write(reinterpret_cast<const char*>(&n), sizeof n);
            f.write(reinterpret_cast<const char*>(t.data()), static_cast<std::streamsize>(n));
            sum.bytes(t.data(), t.size());
        }
        f.write(reinterpret_cast<const char*>(&sum.h), sizeof sum.h);
        // Flushing here brings out late write errors, such as a full disk, before the rename can
        // replace a good file.
        if (!f.flush()) return false;
    }
    // Rename last: a crash mid-write never leaves a truncated mesh under the real name.
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

// Gives null for a file that is absent, damaged or built from other input.
std::shared_ptr<const BuiltMesh> load_from_disk(const std::string& path, std::uint64_t hash) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return nullptr;
    char magic[4];
    std::uint32_t format = 0;
    auto m = std::make_shared<BuiltMesh>();
    f.read(magic, 4);
    f.read(reinterpret_cast<char*>(&format), sizeof format);
    f.read(reinterpret_cast<char*>(&m->hash), sizeof m->hash);
    f.read(reinterpret_cast<char*>(&m->params), sizeof m->params);
    std::int32_t polys = 0, count = 0;
    f.read(reinterpret_cast<char*>(&polys), sizeof polys);
    f.read(reinterpret_cast<char*>(&count), sizeof count);
    // A failed read leaves the stream in a failed state, so one test covers all the reads above.
    // The tile count is held to the 1 << 14 limit of build_mesh before it sizes anything.
    if (!f || std::memcmp(magic, kMagic, 4) != 0 || format != kFormat || m->hash != hash || count < 0 ||
        count > 1 << 14 || polys <= 0)
        return nullptr;
    m->polygons = polys;
    m->tiles.resize(static_cast<std::size_t>(count));
    Hasher sum;
    for (auto& t : m->tiles) {
        std::uint32_t n = 0;
        f.read(reinterpret_cast<char*>(&n), sizeof n);
        // Limits a tile to 64 MiB, so that a damaged size cannot trigger a huge allocation.
        if (!f || n > (64u << 20)) return nullptr;
        t.resize(n);
        f.read(reinterpret_cast<char*>(t.data()), static_cast<std::streamsize>(n));
        if (!f) return nullptr;
        sum.bytes(t.data(), t.size());
    }
    // Detour trusts tile contents, so a damaged file must never reach it.
    std::uint64_t stored = 0;
    f.read(reinterpret_cast<char*>(&stored), sizeof stored);
    if (!f || stored != sum.h) return nullptr;
    return m;
}

}  // namespace engine::nav
