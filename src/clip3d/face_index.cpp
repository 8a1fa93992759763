#include "clip3d/face_index.h"

#include <algorithm>
#include <cmath>

#if QUILMORA_WITH_TBB
#include <tbb/enumerable_thread_specific.h>
#endif

#include "clip3d/box.h"
#include "geometry/float_text.h"
#include "model/face.h"
#include "model/solid.h"

namespace {

constexpr int kLeafFaces = 4;
// Below this many faces the plain loops cost less than building a hierarchy.
constexpr std::size_t kFewFaces = 16;

// Twice a bound on the rounding of the float n . p - d (three products, three sums, each
// within 2^-24 of its value relative to the sum of magnitudes), and a floor for
// products that fall below the normal range.
constexpr double kFloatRounding = 0x1p-20;
constexpr double kTinyFloor = 1e-30;

// Every point p of the box has float DotProduct(n, p) - d at least VEC_EPSILON, or every
// point has it at most -VEC_EPSILON. The products of float coordinates and float normal
// components are exact in double; the sums here round far below the float bound added.
// Anything not finite answers false. Inlined into the walk, which calls it for every node
// and leaf face it reaches; the sums keep their order.
[[gnu::always_inline]] inline bool WhollyOnOneSide(const CBoxObject& box, const Vector_3D& n,
                                                   float d) {
    const double mins[3] = {box.m_MinX, box.m_MinY, box.m_MinZ};
    const double maxs[3] = {box.m_MaxX, box.m_MaxY, box.m_MaxZ};
    const double ns[3] = {n.x, n.y, n.z};
    double lo = 0.0, hi = 0.0, magnitude = std::fabs(static_cast<double>(d));
    for (int i = 0; i < 3; ++i) {
        const double a = ns[i] * mins[i];
        const double b = ns[i] * maxs[i];
        lo += std::min(a, b);
        hi += std::max(a, b);
        magnitude += std::max(std::fabs(a), std::fabs(b));
    }
    const double margin = magnitude * kFloatRounding + kTinyFloor;
    const double dd = d;
    return lo - dd - margin >= VEC_EPSILON_D || hi - dd + margin <= -VEC_EPSILON_D;
}

// Twice the box's centre on the axis; 0 where that is not finite, so that the order of
// centres stays an order.
double Centre(const CBoxObject& box, int axis) {
    const double c = axis == 0   ? box.m_MinX + box.m_MaxX
                     : axis == 1 ? box.m_MinY + box.m_MaxY
                                 : box.m_MinZ + box.m_MaxZ;
    return std::isfinite(c) ? c : 0.0;
}

} // namespace

struct FaceIndex::InsideMemos {
    using Memo = std::unordered_map<PointBits, bool, PointHash>;
#if QUILMORA_WITH_TBB
    tbb::enumerable_thread_specific<Memo> memos;
#else
    // A serial build has one thread and one memo.
    struct One {
        Memo memo;
        Memo& local() { return memo; }
    } memos;
#endif
};

FaceIndex::~FaceIndex() = default;

FaceIndex::FaceIndex(const CPlaneObject& solid, FaceCandidates how)
    : m_Solid(solid), m_How(how), m_Box(GetBoundingBox(solid)),
      m_Inside(std::make_unique<InsideMemos>()) {
    m_Faces.assign(solid.m_Faces.begin(), solid.m_Faces.end());
    m_FaceBoxes.reserve(m_Faces.size());
    for (const CPlaneArea* face : m_Faces) {
        m_FaceBoxes.push_back(GetBoundingBox(*face, true));
        m_FacesBox.Merge(m_FaceBoxes.back());
    }
    if (how != FaceCandidates::Indexed || m_Faces.size() < kFewFaces) {
        return;
    }
    m_Order.resize(m_Faces.size());
    for (std::size_t i = 0; i < m_Order.size(); ++i) {
        m_Order[i] = static_cast<int>(i);
    }
    m_Nodes.reserve(2 * m_Faces.size());
    m_Nodes.emplace_back();
    Build(0, 0, static_cast<int>(m_Order.size()));
    m_OrderedBoxes.reserve(m_Order.size());
    for (const int position : m_Order) {
        m_OrderedBoxes.push_back(m_FaceBoxes[position]);
    }
    for (std::size_t i = 0; i < m_Faces.size(); ++i) {
        const double constant = std::fabs(static_cast<double>(m_Faces[i]->m_D));
        if (std::isfinite(constant)) {
            m_Constants.emplace_back(constant, static_cast<int>(i));
        }
    }
    std::sort(m_Constants.begin(), m_Constants.end());
}

// Fills node with the faces m_Order[begin, end) and builds its subtree: halves by the
// face boxes' centres along the axis where those spread most.
void FaceIndex::Build(int node, int begin, int end) {
    CBoxObject box;
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (int i = begin; i < end; ++i) {
        const CBoxObject& faceBox = m_FaceBoxes[m_Order[i]];
        box.Merge(faceBox);
        for (int axis = 0; axis < 3; ++axis) {
            const double c = Centre(faceBox, axis);
            low[axis] = std::min(low[axis], c);
            high[axis] = std::max(high[axis], c);
        }
    }
    m_Nodes[node].box = box;
    if (end - begin <= kLeafFaces) {
        m_Nodes[node].first = begin;
        m_Nodes[node].count = end - begin;
        return;
    }
    int axis = 0;
    for (int a = 1; a < 3; ++a) {
        if (high[a] - low[a] > high[axis] - low[axis]) {
            axis = a;
        }
    }
    const int middle = begin + (end - begin) / 2;
    std::nth_element(m_Order.begin() + begin, m_Order.begin() + middle, m_Order.begin() + end,
                     [this, axis](int a, int b) {
                         const double ca = Centre(m_FaceBoxes[a], axis);
                         const double cb = Centre(m_FaceBoxes[b], axis);
                         return ca < cb || (ca == cb && a < b);
                     });
    const int children = static_cast<int>(m_Nodes.size());
    m_Nodes[node].first = children;
    m_Nodes.emplace_back();
    m_Nodes.emplace_back();
    Build(children, begin, middle);
    Build(children + 1, middle, end);
}

void FaceIndex::FacesMeetingBox(const CBoxObject& box, std::vector<int>& out) const {
    out.clear();
    if (m_Nodes.empty()) {
        for (int i = 0; i < FaceCount(); ++i) {
            if (m_FaceBoxes[i].Intersects(box)) {
                out.push_back(i);
            }
        }
        return;
    }
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = m_Nodes[stack[--top]];
        if (!node.box.Intersects(box)) {
            continue;
        }
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                if (m_FaceBoxes[m_Order[i]].Intersects(box)) {
                    out.push_back(m_Order[i]);
                }
            }
            continue;
        }
        stack[top++] = node.first;
        stack[top++] = node.first + 1;
    }
    std::sort(out.begin(), out.end());
}

void FaceIndex::FacesPlaneMayCut(const CPlane& plane, std::vector<int>& out) const {
    out.clear();
    if (m_Nodes.empty()) {
        for (int i = 0; i < FaceCount(); ++i) {
            out.push_back(i);
        }
        return;
    }
    const Vector_3D& n = plane.m_Normal;
    const float d = plane.m_D;
    // Nodes are tested before they are pushed, each once, so the walk reaches the same
    // nodes and faces as testing them when popped; the leaves read their face boxes in
    // m_Order's order from m_OrderedBoxes.
    if (!WhollyOnOneSide(m_Nodes[0].box, n, d)) {
        int stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = m_Nodes[stack[--top]];
            if (node.count > 0) {
                const int end = node.first + node.count;
                for (int i = node.first; i < end; ++i) {
                    if (!WhollyOnOneSide(m_OrderedBoxes[i], n, d)) {
                        out.push_back(m_Order[i]);
                    }
                }
                continue;
            }
            for (int child = node.first; child < node.first + 2; ++child) {
                if (!WhollyOnOneSide(m_Nodes[child].box, n, d)) {
                    stack[top++] = child;
                }
            }
        }
    }
    // Every face sits in one leaf, so the walk hands out each position once.
    std::sort(out.begin(), out.end());
    // A face of the same plane has a constant within the tolerance of the plane's in
    // magnitude (IsSamePlane compares d or -d); the window is twice that, so rounding
    // cannot shut one out. Positions of the window the walk did not find are merged in.
    const double constant = std::fabs(static_cast<double>(d));
    if (std::isfinite(constant)) {
        const double window = 2.0 * VEC_EPSILON_D;
        auto it = std::lower_bound(m_Constants.begin(), m_Constants.end(),
                                   std::make_pair(constant - window, -1));
        const std::size_t found = out.size();
        for (; it != m_Constants.end() && it->first <= constant + window; ++it) {
            if (!std::binary_search(out.begin(), out.begin() + found, it->second)) {
                out.push_back(it->second);
            }
        }
        if (out.size() > found) {
            std::sort(out.begin() + found, out.end());
            std::inplace_merge(out.begin(), out.begin() + found, out.end());
        }
    }
}

void FaceIndex::FacesWithConstantNear(float d, std::vector<int>& out) const {
    out.clear();
    if (m_Nodes.empty()) {
        for (int i = 0; i < FaceCount(); ++i) {
            out.push_back(i);
        }
        return;
    }
    // A face with a constant that is not finite never passes that test (nor IsSamePlane),
    // and neither does any face when d is not finite.
    const double constant = std::fabs(static_cast<double>(d));
    if (!std::isfinite(constant)) {
        return;
    }
    const double window = 4.0 * VEC_EPSILON_D;
    auto it = std::lower_bound(m_Constants.begin(), m_Constants.end(),
                               std::make_pair(constant - window, -1));
    for (; it != m_Constants.end() && it->first <= constant + window; ++it) {
        out.push_back(it->second);
    }
    std::sort(out.begin(), out.end());
}

const Vector_3D* FaceIndex::FirstListedAt(const Vector_3D* v) const {
    std::call_once(m_ListedOnce, [this] { ListVertices(); });
    const auto self = m_ListedAt.find(v);
    int best = self == m_ListedAt.end() ? -1 : self->second;
    if (!std::isfinite(v->x)) {
        // No order by x to search in; a point that is not finite is near nothing anyway,
        // but the walk decides.
        for (int i = 0; i < static_cast<int>(m_Listed.size()); ++i) {
            if (m_Listed[i] == v || Distance(*m_Listed[i], *v) < VEC_EPSILON) {
                return m_Listed[i];
            }
        }
        return nullptr;
    }
    // A near vertex differs by less than 1.1e-5 in x (the float distance is below 1e-5
    // only then): twice the tolerance holds every one.
    const double x = v->x;
    const double reach = 2.0 * VEC_EPSILON_D;
    auto it =
        std::lower_bound(m_ListedByX.begin(), m_ListedByX.end(), std::make_pair(x - reach, -1));
    for (; it != m_ListedByX.end() && it->first <= x + reach; ++it) {
        if ((best < 0 || it->second < best) && Distance(*m_Listed[it->second], *v) < VEC_EPSILON) {
            best = it->second;
        }
    }
    return best < 0 ? nullptr : m_Listed[best];
}

// Built on the first corner asked for: most solids of small runs are never asked.
void FaceIndex::ListVertices() const {
    m_Listed.assign(m_Solid.m_Vertices.begin(), m_Solid.m_Vertices.end());
    m_ListedByX.reserve(m_Listed.size());
    m_ListedAt.reserve(m_Listed.size());
    for (std::size_t i = 0; i < m_Listed.size(); ++i) {
        m_ListedAt.emplace(m_Listed[i], static_cast<int>(i));
        if (std::isfinite(m_Listed[i]->x)) {
            m_ListedByX.emplace_back(m_Listed[i]->x, static_cast<int>(i));
        }
    }
    std::sort(m_ListedByX.begin(), m_ListedByX.end());
}

FaceIndex::PointBits FaceIndex::BitsOf(const Vector_3D& p) {
    return {FloatBits(p.x), FloatBits(p.y), FloatBits(p.z)};
}

std::size_t FaceIndex::PointHash::operator()(const PointBits& p) const {
    std::uint64_t h = p.x;
    h = h * 0x9E3779B97F4A7C15ull ^ p.y;
    h = h * 0x9E3779B97F4A7C15ull ^ p.z;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

const bool* FaceIndex::KnownInside(const Vector_3D& p) const {
    const InsideMemos::Memo& memo = m_Inside->memos.local();
    const auto it = memo.find(BitsOf(p));
    return it == memo.end() ? nullptr : &it->second;
}

void FaceIndex::RememberInside(const Vector_3D& p, bool inside) const {
    m_Inside->memos.local().emplace(BitsOf(p), inside);
}
