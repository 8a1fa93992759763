// The chaining through cells of chord ends against the walk of the chord list: the same
// joins in the same sequence, the same rings, the same loops kept and dropped. And the
// chords as values (ChainLightChords, SectionOfSolid without an observer) against a face
// per chord: the same rings of the same objects, the same loops and the same draws owed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "clip3d/chords.h"
#include "clip3d/draws.h"
#include "clip3d/face_index.h"
#include "clip3d/section.h"
#include "clip3d/section_observer.h"
#include "model/builders.h"
#include "model/face.h"
#include "model/solid.h"
#include "placed_copy.h"
#include "support/ring_solids.h"

using ring_solids::Placement;

namespace {

// Positions by their bits, so that a NaN equals itself and -0 differs from 0.
std::vector<std::uint32_t> Bits(const CPlaneArea& ring) {
    std::vector<std::uint32_t> out;
    for (const Vector_3D* v : ring.m_Vertices) {
        for (const float c : {v->x, v->y, v->z}) {
            std::uint32_t b = 0;
            std::memcpy(&b, &c, sizeof b);
            out.push_back(b);
        }
    }
    return out;
}

// Everything the chaining tells an observer, chords named by their place in the list
// they started in (or by their points when the observer meets them first).
class Transcript : public SectionObserver {
  public:
    void Name(const std::list<CPlaneArea*>& chords) {
        int i = 0;
        for (const CPlaneArea* c : chords) {
            m_Names[c] = i++;
        }
    }
    void ChordMade(const CPlaneArea& from, const CPlaneArea& chord) override {
        m_Names[&chord] = static_cast<int>(m_Names.size());
        m_Log.push_back("made " + std::to_string(from.m_Vertices.size()) + Text(chord));
    }
    void LoopBegun(const CPlaneArea& chord) override {
        m_Log.push_back("begun " + std::to_string(NameOf(chord)) + Text(chord));
    }
    void ChordJoined(const CPlaneArea& chord, int join, bool closes) override {
        m_Log.push_back("joined " + std::to_string(NameOf(chord)) + " " + std::to_string(join) +
                        " " + std::to_string(closes));
    }
    void LoopKept(const CPlaneArea& loop) override { m_Log.push_back("kept" + Text(loop)); }
    void LoopDropped(const CPlaneArea& loop) override { m_Log.push_back("dropped" + Text(loop)); }
    void SectionDone(const CPlaneArea& section) override {
        m_Log.push_back("done" + Text(section));
        for (const CPlaneArea* loop : section.m_Children) {
            m_Log.push_back("loop" + Text(*loop));
        }
    }
    const std::vector<std::string>& Log() const { return m_Log; }
    void Add(const std::string& line) { m_Log.push_back(line); }

    static std::string Text(const CPlaneArea& ring) {
        std::string s;
        for (const std::uint32_t b : Bits(ring)) {
            s += " " + std::to_string(b);
        }
        return s;
    }

  private:
    int NameOf(const CPlaneArea& chord) const {
        const auto it = m_Names.find(&chord);
        return it == m_Names.end() ? -1 : it->second;
    }
    std::map<const CPlaneArea*, int> m_Names;
    std::vector<std::string> m_Log;
};

using Chord = std::vector<Vector_3D>;

// Chains the chords (the first one is the chain's ring, as in a section) with the given
// search and returns what happened.
std::vector<std::string> Chained(const std::vector<Chord>& chords, ChordSearch search) {
    std::list<Vector_3D> points;
    CPlaneArea chain{CPlaneArea::Scratch{}};
    bool first = true;
    for (const Chord& c : chords) {
        CPlaneArea* target = &chain;
        if (!first) {
            target = new CPlaneArea(CPlaneArea::Scratch{});
            chain.m_Children.push_back(target);
        }
        first = false;
        for (const Vector_3D& v : c) {
            points.push_back(v);
            target->m_Vertices.push_back(&points.back());
        }
    }
    Transcript t;
    t.Name(chain.m_Children);
    ChainChords(chain, &t, search);
    t.Add("chain" + Transcript::Text(chain) + " left " + std::to_string(chain.m_Children.size()));
    const int dropped = ChainFurtherLoops(chain, &t, search);
    t.Add("dropped " + std::to_string(dropped));
    for (const CPlaneArea* loop : chain.m_Children) {
        t.Add("loop" + Transcript::Text(*loop));
    }
    return t.Log();
}

// The chords' points as objects: each its own, or (shared) one object for all points of
// the same bits, as chords share the corners of a solid.
std::vector<std::vector<Vector_3D*>> Objects(const std::vector<Chord>& chords, bool shared,
                                             std::list<Vector_3D>& store) {
    std::map<std::vector<std::uint32_t>, Vector_3D*> byBits;
    std::vector<std::vector<Vector_3D*>> out;
    for (const Chord& c : chords) {
        out.emplace_back();
        for (const Vector_3D& v : c) {
            std::vector<std::uint32_t> key(3);
            std::memcpy(key.data(), &v.x, sizeof(float));
            std::memcpy(key.data() + 1, &v.y, sizeof(float));
            std::memcpy(key.data() + 2, &v.z, sizeof(float));
            Vector_3D*& object = byBits[key];
            if (!shared || object == nullptr) {
                store.push_back(v);
                object = &store.back();
            }
            out.back().push_back(object);
        }
    }
    return out;
}

// The rings a chaining leaves, by their objects: the chain's, then each kept loop's; and
// the loops dropped.
struct Rings {
    std::vector<std::vector<const Vector_3D*>> rings;
    int dropped = 0;
    bool operator==(const Rings&) const = default;
};

std::vector<const Vector_3D*> ObjectsOf(const CPlaneArea& ring) {
    return {ring.m_Vertices.begin(), ring.m_Vertices.end()};
}

Rings ChainedByFaces(const std::vector<std::vector<Vector_3D*>>& chords, ChordSearch search) {
    CPlaneArea chain{CPlaneArea::Scratch{}};
    for (std::size_t i = 0; i < chords.size(); ++i) {
        CPlaneArea* target = &chain;
        if (i > 0) {
            target = new CPlaneArea(CPlaneArea::Scratch{});
            chain.m_Children.push_back(target);
        }
        target->m_Vertices.assign(chords[i].begin(), chords[i].end());
    }
    ChainChords(chain, nullptr, search);
    Rings out;
    out.rings.push_back(ObjectsOf(chain));
    out.dropped = ChainFurtherLoops(chain, nullptr, search);
    for (const CPlaneArea* loop : chain.m_Children) {
        out.rings.push_back(ObjectsOf(*loop));
    }
    return out;
}

Rings ChainedLight(const std::vector<std::vector<Vector_3D*>>& chords, ChordSearch search,
                   const Vector_3D& normal) {
    std::vector<LightChord> light;
    for (const std::vector<Vector_3D*>& c : chords) {
        LightChord chord;
        for (Vector_3D* v : c) {
            chord.points[chord.count++] = {*v, v};
        }
        light.push_back(chord);
    }
    ChainedRings made;
    ChainLightChords(light, normal, search, made);
    Rings out;
    std::size_t begin = 0;
    for (const std::size_t end : made.ends) {
        out.rings.emplace_back();
        for (std::size_t i = begin; i < end; ++i) {
            out.rings.back().push_back(made.points[i].vertex);
        }
        begin = end;
    }
    out.dropped = made.dropped;
    return out;
}

void ExpectSameChaining(const std::vector<Chord>& chords, const std::string& what) {
    const std::vector<std::string> plain = Chained(chords, ChordSearch::InListOrder);
    EXPECT_EQ(Chained(chords, ChordSearch::Windowed), plain) << what;
    EXPECT_EQ(Chained(chords, ChordSearch::Fastest), plain) << what;
    // The light chaining looks the chain's points up along the axis a normal picks: each
    // axis once.
    const Vector_3D normals[] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    for (const bool shared : {false, true}) {
        std::list<Vector_3D> store;
        const std::vector<std::vector<Vector_3D*>> objects = Objects(chords, shared, store);
        const Rings byFaces = ChainedByFaces(objects, ChordSearch::InListOrder);
        for (const ChordSearch search :
             {ChordSearch::InListOrder, ChordSearch::Windowed, ChordSearch::Fastest}) {
            for (const Vector_3D& n : normals) {
                EXPECT_EQ(ChainedLight(objects, search, n), byFaces)
                    << what << (shared ? ", shared points" : "") << ", search "
                    << static_cast<int>(search) << ", normal " << n.x << n.y << n.z;
            }
        }
    }
}

constexpr float E = VEC_EPSILON;

} // namespace

// Hand-made sets where the first chord in list order, the test order and the exact float
// Distance decide the join.
TEST(ChordSearch, CellsJoinAsTheListOnAdversarialChords) {
    const float below = std::nextafter(E, 0.0f);
    const float cellEdge = 2.0f * E * 37.0f; // a point on a cell boundary
    struct Case {
        const char* what;
        std::vector<Chord> chords;
    } cases[] = {
        {"ends VEC_EPSILON apart on each axis and on a diagonal",
         {{{0, 0, 0}, {1, 0, 0}},
          {{1 + E, 0, 0}, {2, 0, 0}},
          {{1, E, 0}, {1, 1, 0}},
          {{1, 0, E}, {1, 0, 1}},
          {{1, below, 0}, {1, 2, 0}},
          {{1 + 0.7072f * E, 0.7072f * E, 0}, {3, 3, 0}},
          {{1 + 0.7071f * E, 0.7071f * E, 0}, {3, 4, 0}},
          {{-E, 0, 0}, {-1, 0, 0}},
          {{0, -below, 0}, {-1, -1, 0}}}},
        {"several chords near one end, the last in the list nearest",
         {{{0, 0, 0}, {1, 0, 0}},
          {{5, 5, 0}, {6, 5, 0}},
          {{1, 0.9f * E, 0}, {1, 1, 0}},
          {{1, 0.5f * E, 0}, {1, 2, 0}},
          {{1 + 0.3f * E, 0, 0}, {1, 3, 0}},
          {{1, 0, 0}, {1, 4, 0}},
          {{2, 2, 0}, {1 + 0.2f * E, 0, 0}},
          {{0, 0.4f * E, 0}, {0, 1, 0}},
          {{0, 2, 0}, {0, 0.1f * E, 0}}}},
        {"a chord whose ends are near each other, and one-point chords",
         {{{0, 0, 0}, {1, 0, 0}},
          {{1, 0.5f * E, 0}, {1, 0.9f * E, 0}},
          {{1, 0.2f * E, 0}},
          {{0, 0.3f * E, 0}},
          {{1, 0, 0.5f * E}, {1, 0, 0.6f * E}},
          {{1, 0.1f * E, 0}, {1.5f, 1, 0}},
          {{1.5f, 1, 0}, {0, 0, 0}}}},
        {"reversed chords: joins by their last points at both ends",
         {{{0, 0, 0}, {1, 0, 0}},
          {{2, 1, 0}, {1, 0.5f * E, 0}},
          {{-1, 1, 0}, {0.5f * E, 0, 0}},
          {{2, 2, 0}, {2, 1 + 0.5f * E, 0}},
          {{-1, 2, 0}, {-1, 1 + 0.5f * E, 0}},
          {{-1, 2, 0}, {2, 2, 0}}}},
        {"ends on both sides of a cell boundary",
         {{{0, 0, 0}, {cellEdge, 0, 0}},
          {{std::nextafter(cellEdge, 1.0f), 0, 0}, {1, 0, 0}},
          {{cellEdge + 0.99f * E, 0, 0}, {1, 1, 0}},
          {{cellEdge - 0.99f * E, 0, 0}, {1, 2, 0}},
          {{cellEdge, cellEdge, cellEdge}, {0, 0, 0}},
          {{cellEdge, 2 * cellEdge, -cellEdge}, {cellEdge, 2 * cellEdge + 0.5f * E, -cellEdge}}}},
        {"an empty chord, points far out and not finite (the cells step aside)",
         {{{0, 0, 0}, {1, 0, 0}},
          {},
          {{1e13f, 0, 0}, {1, 0.5f * E, 0}},
          {{std::numeric_limits<float>::quiet_NaN(), 0, 0}, {0, 0.5f * E, 0}},
          {{1, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}},
          {{1e13f, 0.5f * E, 0}, {-3, 0, 0}}}},
        {"closed loops beyond the first, sharing a corner",
         {{{10, 0, 0}, {11, 0, 0}},
          {{0, 0, 5}, {1, 0, 5}},
          {{1, 0.5f * E, 5}, {0, 1, 5}},
          {{0, 1, 5}, {0, 0, 5}},
          {{0, 0.5f * E, 5}, {-1, 0, 5}},
          {{-1, 0, 5}, {0, -1, 5}},
          {{0, -1, 5}, {0, 0, 5}},
          {{11, 0.5f * E, 0}, {10.5f, 1, 0}},
          {{20, 0, 0}, {21, 0, 0}},
          {{21, 0.5f * E, 0}, {20, 0.5f * E, 0}}}},
    };
    for (const Case& c : cases) {
        ExpectSameChaining(c.chords, c.what);
    }
}

// Sets where the light chain's lookup of its points could go wrong: many points on one
// coordinate, points near one in the middle of the chain, -0, coordinates whose
// differences overflow, points not finite (one object or several of the same bits).
TEST(ChordSearch, LightChainsKeepTheRingRulesOnAdversarialPoints) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    struct Case {
        const char* what;
        std::vector<Chord> chords;
    } cases[] = {
        {"points on one coordinate, near ones inside the chain",
         {{{0, 0, 0}, {0, 1, 0}},
          {{0, 1, 0}, {0, 2, 0}},
          {{0, 2, 0}, {0, 1, 0.6f * E}},
          {{0, 1 + 0.5f * E, 0.5f * E}, {0, 3, 0}},
          {{0, 3, 0}, {0, 0.4f * E, 0}},
          {{0, 2 * E, 0}, {0, 3, 2 * E}},
          {{0, 3, 0.9f * E}, {0, 0, 0}}}},
        {"-0 and 0, ends just inside and outside the tolerance across the lead axis",
         {{{-0.0f, 0, 0}, {1, 0, 0}},
          {{1, 0, 0}, {0.0f, 0, -0.0f}},
          {{1 + 0.99f * E, 0, 0}, {2, 0, 0}},
          {{2, 0, 0}, {1 + 1.01f * E, 0, 0}},
          {{2, 0.99f * E, 0}, {0, 0.7f * E, 0.7f * E}}}},
        {"coordinates whose differences overflow",
         {{{1e30f, 0, 0}, {1e30f, 1, 0}},
          {{1e30f, 1, 0}, {big, 0, 0}},
          {{big, 0, 0}, {-big, 0, 0}},
          {{-big, 0, 0}, {1e30f, 0, 0}},
          {{1e30f, 0, 0}, {big, 1, 0}}}},
        {"points not finite, in chords and in the chain",
         {{{0, 0, 0}, {inf, 0, 0}},
          {{inf, 0, 0}, {1, 0, 0}},
          {{0, 0, 0}, {nan, 0, 0}},
          {{nan, 0, 0}, {2, 0, 0}},
          {{nan, 0, 0}, {nan, 0, 0}},
          {{inf, 0, 0}, {inf, 0, 0}},
          {{0, 0.5f * E, 0}, {nan, 1, 0}},
          {{-inf, nan, 0}, {0, 0, 0.5f * E}}}},
        {"a point not finite offered again at the other end of the chain",
         {{{0, 0, 0}, {1, 0, 0}},
          {{nan, 0, 0}, {0, 0.5f * E, 0}},
          {{1, 0.5f * E, 0}, {nan, 0, 0}},
          {{1, 0, 0.5f * E}, {2, 0, 0}}}},
    };
    for (const Case& c : cases) {
        ExpectSameChaining(c.chords, c.what);
    }
}

// Seeded chord sets on a lattice a little finer than the tolerance, so that most ends
// have several others near them and many at just the tolerance.
TEST(ChordSearch, CellsJoinAsTheListOnCrowdedRandomChords) {
    std::mt19937 rng(20261222);
    for (int round = 0; round < 300; ++round) {
        const float step = E * (round % 3 == 0 ? 0.5f : round % 3 == 1 ? 0.999f : 1.0f);
        const int span = 2 + round % 5;
        std::uniform_int_distribution<int> at(-span, span);
        std::uniform_int_distribution<int> size(1, 2);
        std::vector<Chord> chords;
        const int count = 2 + static_cast<int>(rng() % 40);
        for (int i = 0; i < count; ++i) {
            Chord c;
            const int n = size(rng);
            for (int k = 0; k < n; ++k) {
                c.push_back({0.25f + step * static_cast<float>(at(rng)),
                             step * static_cast<float>(at(rng)),
                             round % 2 == 0 ? 0.0f : step * static_cast<float>(at(rng))});
            }
            chords.push_back(c);
        }
        ExpectSameChaining(chords, "round " + std::to_string(round));
    }
}

// A ring of many chords in shuffled list order, some reversed: the list walks grow long,
// so the fastest search turns to the cells part way through.
TEST(ChordSearch, CellsJoinAsTheListOnAShuffledRing) {
    std::mt19937 rng(7);
    for (const int count : {40, 400, 1500}) {
        std::vector<Chord> chords;
        const auto at = [&](int i) {
            const double a = 6.283185307179586 * i / count;
            return Vector_3D(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)),
                             0.5f);
        };
        for (int i = 0; i < count; ++i) {
            Vector_3D a = at(i);
            Vector_3D b = at(i + 1);
            b.y += 0.4f * E; // the next chord's first point is near, not the same
            chords.push_back(rng() % 3 == 0 ? Chord{b, a} : Chord{a, b});
        }
        std::shuffle(chords.begin() + 1, chords.end(), rng);
        ExpectSameChaining(chords, "ring of " + std::to_string(count));
    }
}

namespace {

void Sphere(CPlaneObject* s) {
    BuildSphere(s, 1.5);
}
void Torus(CPlaneObject* s) {
    BuildTorus(s, 1.0, 0.5);
}
void Cone(CPlaneObject* s) {
    BuildCone(s, 1.0, 2.0);
}

std::unique_ptr<CPlaneObject> Placed(void (*build)(CPlaneObject*), const Placement& at) {
    CPlaneObject solid;
    build(&solid);
    return ring_solids::PlacedCopy(solid, at);
}

std::vector<std::string> SectionsOf(const FaceIndex& solid, const CPlaneObject& other,
                                    ChordSearch search, std::size_t& longest) {
    std::vector<std::string> log;
    OwedDraws owed;
    for (const CPlaneArea* face : other.m_Faces) {
        Transcript t;
        const SolidSection s = SectionOfSolid(solid, *face, owed, &t, search);
        log.insert(log.end(), t.Log().begin(), t.Log().end());
        log.push_back("dropped " + std::to_string(s.DroppedChains()));
        std::size_t chords = 0;
        for (const std::string& line : t.Log()) {
            chords += line.rfind("made", 0) == 0 ? 1 : 0;
        }
        longest = std::max(longest, chords);
    }
    return log;
}

// A section by its rings: each point the solid's vertex it is (by object) or a point the
// section made (by bits), the children in order, the plane, the loops dropped and the
// draws owed.
std::string Described(const SolidSection& s, const OwedDraws& owed) {
    std::ostringstream out;
    out << "owed " << owed.Faces() << " dropped " << s.DroppedChains();
    const CPlaneArea* face = s.Face();
    if (face == nullptr) {
        return out.str() + " none";
    }
    if (s.IsSolidFace()) {
        out << " solid face " << face;
        return out.str();
    }
    const auto ring = [&](const CPlaneArea& r) {
        out << " plane [";
        std::uint32_t bits[4];
        std::memcpy(bits, &r.m_Normal, 3 * sizeof(float));
        std::memcpy(bits + 3, &r.m_D, sizeof(float));
        for (const std::uint32_t b : bits) {
            out << " " << b;
        }
        for (const Vector_3D* v : r.m_Vertices) {
            const bool made = std::any_of(r.m_OwnedVertices.begin(), r.m_OwnedVertices.end(),
                                          [v](const auto& owned) { return owned.get() == v; });
            out << " ";
            if (made) {
                out << "new";
                for (const float c : {v->x, v->y, v->z}) {
                    std::uint32_t b = 0;
                    std::memcpy(&b, &c, sizeof b);
                    out << ":" << b;
                }
            } else {
                out << v;
            }
        }
        out << " ] children " << r.m_Children.size();
    };
    ring(*face);
    for (const CPlaneArea* loop : face->m_Children) {
        ring(*loop);
    }
    return out.str();
}

// The light sections of solid by every face plane of other against the sections made a
// face per chord; counts the sections with further loops and with loops dropped.
void ExpectSameLightSections(const CPlaneObject& solid, const CPlaneObject& other,
                             const std::string& what, int& withLoops, int& withDropped,
                             bool everyFace = true) {
    // Every face as candidate gives the same list order, so one search is enough there.
    for (const FaceCandidates how : {FaceCandidates::Indexed, FaceCandidates::EveryFace}) {
        if (how == FaceCandidates::EveryFace && !everyFace) {
            continue;
        }
        const FaceIndex index(solid, how);
        for (const ChordSearch search :
             {ChordSearch::Fastest, ChordSearch::Windowed, ChordSearch::InListOrder}) {
            if (how == FaceCandidates::EveryFace && search != ChordSearch::Fastest) {
                continue;
            }
            int position = 0;
            for (const CPlaneArea* face : other.m_Faces) {
                OwedDraws lightOwed;
                OwedDraws faceOwed;
                const SolidSection light = SectionOfSolid(index, *face, lightOwed, nullptr, search);
                const SolidSection byFaces =
                    SectionOfSolidByChordFaces(index, *face, faceOwed, nullptr, search);
                EXPECT_EQ(Described(light, lightOwed), Described(byFaces, faceOwed))
                    << what << ", face " << position << ", search " << static_cast<int>(search);
                if (light.Face() != nullptr && !light.Face()->m_Children.empty()) {
                    ++withLoops;
                }
                withDropped += light.DroppedChains() > 0 ? 1 : 0;
                ++position;
                lightOwed.Take(); // the draws are not the test's to make
                faceOwed.Take();
            }
        }
    }
}

} // namespace

// Light sections of curved pairs and of small solids cut through their corners and along
// their faces, both ways round, against a face per chord.
TEST(ChordSearch, LightSectionsAreTheSectionsMadeAFacePerChord) {
    struct Case {
        void (*red)(CPlaneObject*);
        void (*blue)(CPlaneObject*);
        Placement at;
    } curved[] = {
        {Sphere, Sphere, {37, 23, 61, 0.3, 0.9, 0.2}},
        {Torus, Torus, {-120, 55, 10, 0.45, -0.6, -0.25}},
        {Sphere, Sphere, {0, 0, 0, 0, 0, 0}},
        {Sphere, Torus, {37, 23, 61, 0.3, 0.9, 0.2}},
        {Torus, Torus, {90, 0, 0, 0.5, 0, 0}},
        {Cone, Torus, {15, -40, 75, -0.2, 0.1, 0.35}},
    };
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t curvedCases = 2; // the sanitizers make every section slow
#else
    const std::size_t curvedCases = std::size(curved);
#endif
    int withLoops = 0;
    int withDropped = 0;
    for (std::size_t i = 0; i < curvedCases; ++i) {
        const Case& c = curved[i];
        // The built solid shares its corners between faces; the placed one does not.
        CPlaneObject built;
        c.red(&built);
        const std::unique_ptr<CPlaneObject> red = Placed(c.red, {});
        const std::unique_ptr<CPlaneObject> blue = Placed(c.blue, c.at);
        ExpectSameLightSections(built, *blue, "built red by blue", withLoops, withDropped, false);
        ExpectSameLightSections(*red, *blue, "red by blue", withLoops, withDropped, i == 0);
        ExpectSameLightSections(*blue, *red, "blue by red", withLoops, withDropped, false);
    }
    // Planes through corners, along edges and in faces of a cube (one vertex, three
    // corners, two, a face's own plane), and a box split into triangles both ways.
    CPlaneObject cube;
    ring_solids::AddCube(cube, 1.0);
    CPlaneObject split;
    ring_solids::AddBox(split, {-1, -1, -1}, {1, 1, 1}, {}, true, 0x15u);
    for (const double r : {1.0, 2.0, 3.0}) {
        CPlaneObject octahedron;
        ring_solids::AddOctahedron(octahedron, r);
        ExpectSameLightSections(cube, octahedron, "cube by octahedron", withLoops, withDropped);
        ExpectSameLightSections(split, octahedron, "split box by octahedron", withLoops,
                                withDropped);
        ExpectSameLightSections(octahedron, cube, "octahedron by cube", withLoops, withDropped);
    }
    // A cube and an open box (its +z side missing) beside it: the further chain of a
    // plane across both does not close.
    CPlaneObject open;
    ring_solids::AddCube(open, 1.0);
    ring_solids::AddBox(open, {1.5, -1, -1}, {3, 1, 1});
    delete open.m_Faces.back();
    open.m_Faces.pop_back();
    // Then a cube turned by 45 degrees beside it, a face of it against the edge at x = y = 1:
    // the edge 0.5e-5 off the face's plane (outside the cube), 1.03e-5 off it, just beyond
    // the tolerance, and 0.7e-5 into it. So the two faces along the edge lie wholly on
    // one side of the plane with two corners within the tolerance of it, or just beyond.
    const double touching = 2.0 + std::sqrt(2.0);
    for (const Placement& at :
         {Placement{0, 0, 0, 1, 0, 0}, Placement{0, 0, 45, 0, 0, 0},
          Placement{45, 35.264389682754654, 0, 0, 0, 0}, Placement{0, 0, 0, 1.5, 0.5, 0.25},
          Placement{0, 0, 45, touching + 0.7e-5, 0, 0},
          Placement{0, 0, 45, touching + 1.45e-5, 0, 0},
          Placement{0, 0, 45, touching - 1.0e-5, 0, 0}}) {
        CPlaneObject moved;
        ring_solids::AddCube(moved, 1.0, at);
        ExpectSameLightSections(cube, moved, "cube by cube", withLoops, withDropped);
        ExpectSameLightSections(split, moved, "split box by cube", withLoops, withDropped);
        ExpectSameLightSections(open, moved, "open boxes by cube", withLoops, withDropped);
    }
    // The fixtures reach the further loops (tori) and the dropped chains.
    EXPECT_GT(withLoops, 0);
    EXPECT_GT(withDropped, 0);
}

// Every section of the curved catalogue pairs at several placements, both ways round.
TEST(ChordSearch, CellsBuildTheSameSectionsOfCurvedPairs) {
    struct Case {
        void (*red)(CPlaneObject*);
        void (*blue)(CPlaneObject*);
        Placement at;
    } cases[] = {
        {Sphere, Sphere, {37, 23, 61, 0.3, 0.9, 0.2}},
        {Sphere, Sphere, {0, 0, 0, 0, 0, 0}},
        {Sphere, Torus, {37, 23, 61, 0.3, 0.9, 0.2}},
        {Torus, Torus, {-120, 55, 10, 0.45, -0.6, -0.25}},
        {Torus, Torus, {90, 0, 0, 0.5, 0, 0}},
        {Cone, Torus, {15, -40, 75, -0.2, 0.1, 0.35}},
    };
    std::size_t longest = 0;
    for (const Case& c : cases) {
        const std::unique_ptr<CPlaneObject> red = Placed(c.red, {});
        const std::unique_ptr<CPlaneObject> blue = Placed(c.blue, c.at);
        for (const auto& [solid, other] :
             {std::pair{red.get(), blue.get()}, std::pair{blue.get(), red.get()}}) {
            const FaceIndex index(*solid);
            const std::vector<std::string> plain =
                SectionsOf(index, *other, ChordSearch::InListOrder, longest);
            EXPECT_EQ(SectionsOf(index, *other, ChordSearch::Windowed, longest), plain);
            EXPECT_EQ(SectionsOf(index, *other, ChordSearch::Fastest, longest), plain);
        }
    }
    // The sections are long enough for the cells to choose among many chords.
    EXPECT_GT(longest, 20u);
}
