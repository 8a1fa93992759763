/*
 * Keeps a list of vertex pointers searchable by object and by position through two hash tables
 * that store list positions, not pointers into the list. Entries of one cell are linked through
 * m_Next in ascending position, and points outside the grid form one further chain. Appending
 * indexes just the new entries while the tables have room; edits that shift or drop entries
 * rebuild everything. A search starts from the object's own entry as the bound, then lowers it
 * through the nearby cells and the aside chain.
 */
#include "vertex_set.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCellsPerUnit = 1024.0; // a power of two: scaling a float by it is exact
// Cell borders at odd multiples of 2^-11, so that 0, 0.5, 1, 1.5 ... lie mid-cell: points
// of the catalogue gather there, and a point by a border is looked for in two cells.
constexpr double kOffset = 0.5;
// In cell widths: above the 1.1e-5 * 1024 = 0.0113 a near pair can differ by, with room
// for the roundings of X + kOffset and then -/+ kReach (each below 2^-23 for |X| < 2^30).
constexpr double kReach = 0.0125;
// Scaled by 1024, a coordinate below this stays within 2^30, so cell numbers fit in 32 bits.
constexpr float kGridLimit = 1048576.0f; // 2^20
// Must be a power of two: doubling keeps it one, and the probes wrap with size - 1 as a mask.
constexpr std::size_t kMinSlots = 16;

std::size_t HashCell(std::int32_t x, std::int32_t y, std::int32_t z) {
    std::uint64_t h =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(z)) * 0x165667B19E3779F9ull;
    // The mask keeps just the low bits, so the high ones are folded into them.
    return static_cast<std::size_t>(h ^ (h >> 29));
}

std::size_t HashObject(const Vector_3D* v) {
    const auto bits = reinterpret_cast<std::uintptr_t>(v);
    const std::uint64_t h = static_cast<std::uint64_t>(bits >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

// floor for |x| < 2^31, exact.
std::int32_t FloorToInt(double x) {
    // The cast drops the fraction towards zero, so negatives need a step down: -2.3 becomes -2,
    // then -3.
    const auto i = static_cast<std::int32_t>(x);
    return x < static_cast<double>(i) ? i - 1 : i;
}

bool IsNear(const Vector_3D& p, const Vector_3D& listed) {
    return Distance(p, listed) < VEC_EPSILON;
}

} // namespace

bool CVertexSet::InGrid(const Vector_3D& p) {
    // Written so that NaN fails too.
    return std::fabs(p.x) < kGridLimit && std::fabs(p.y) < kGridLimit &&
           std::fabs(p.z) < kGridLimit;
}

// Call only for points that pass InGrid; otherwise the conversion to 32 bits may overflow. An x of
// 0.5 gives 512.5, hence cell 512.
CVertexSet::Cell CVertexSet::CellOf(const Vector_3D& p) {
    return Cell{FloorToInt(p.x * kCellsPerUnit + kOffset),
                FloorToInt(p.y * kCellsPerUnit + kOffset),
                FloorToInt(p.z * kCellsPerUnit + kOffset)};
}

void CVertexSet::push_back(Vector_3D* v) {
    m_List.push_back(v);
    m_Next.push_back(-1);
    // Keeps the tables at most half full, so every probe meets an unused slot and ends. It also
    // builds them on the first push, when their size is 0.
    if (2 * m_List.size() > m_Cells.size()) {
        Reindex(); // the tables grow; chains are rebuilt in list order
    } else {
        Index(static_cast<std::int32_t>(m_List.size() - 1));
    }
}

void CVertexSet::pop_back() {
    m_List.pop_back();
    m_Next.pop_back();
    Reindex();
}

void CVertexSet::pop_front() {
    m_List.erase(m_List.begin());
    // Which link is dropped doesn't matter: all positions have moved down by one and Reindex
    // rewrites every link.
    m_Next.pop_back();
    Reindex();
}

void CVertexSet::clear() {
    m_List.clear();
    m_Next.clear();
    m_Cells.clear();
    m_Objects.clear();
    m_AsideHead = m_AsideTail = -1;
}

void CVertexSet::remove(const Vector_3D* v) {
    const auto end = std::remove(m_List.begin(), m_List.end(), v);
    if (end != m_List.end()) {
        m_List.erase(end, m_List.end());
        m_Next.resize(m_List.size());
        Reindex();
    }
}

void CVertexSet::splice(const_iterator pos, CVertexSet& other) {
    if (&other == this || other.empty()) {
        return;
    }
    // Must be read before the insert, which invalidates pos.
    const bool atEnd = pos == m_List.end();
    const std::size_t before = m_List.size();
    m_List.insert(pos, other.m_List.begin(), other.m_List.end());
    m_Next.resize(m_List.size(), -1);
    other.clear();
    // Entries put in before others shift the later positions, so the stored ones would be wrong; a
    // pure append leaves them valid.
    if (!atEnd || 2 * m_List.size() > m_Cells.size()) {
        Reindex();
        return;
    }
    for (std::size_t i = before; i < m_List.size(); ++i) {
        Index(static_cast<std::int32_t>(i));
    }
}

void CVertexSet::Reindex() {
    std::size_t slots = kMinSlots;
    // Leaves room to grow before the next rebuild: 9 entries give 128 slots, enough up to 64
    // entries.
    while (slots < 8 * m_List.size()) {
        slots *= 2;
    }
    m_Cells.assign(slots, CellSlot{});
    m_Objects.assign(slots, ObjectSlot{});
    m_AsideHead = m_AsideTail = -1;
    // In list order, so that every chain runs in list order.
    for (std::size_t i = 0; i < m_List.size(); ++i) {
        Index(static_cast<std::int32_t>(i));
    }
}

// Expects entries in ascending order, since it appends to the chain's tail.
void CVertexSet::Index(std::int32_t i) {
    const Vector_3D* v = m_List[static_cast<std::size_t>(i)];
    m_Next[static_cast<std::size_t>(i)] = -1;
    const std::size_t mask = m_Objects.size() - 1; // both tables are of one size
    for (std::size_t s = HashObject(v) & mask;; s = (s + 1) & mask) {
        ObjectSlot& slot = m_Objects[s];
        if (slot.first < 0) {
            slot = ObjectSlot{v, i};
            break;
        }
        if (slot.v == v) {
            // Only the object table skips the repeat; the entry still joins its position chain
            // below.
            break; // listed twice: the first entry stays
        }
    }

    std::int32_t* head = &m_AsideHead;
    std::int32_t* tail = &m_AsideTail;
    if (InGrid(*v)) {
        const Cell c = CellOf(*v);
        for (std::size_t s = HashCell(c.x, c.y, c.z) & mask;; s = (s + 1) & mask) {
            CellSlot& slot = m_Cells[s];
            if (slot.head < 0) {
                slot.cell = c;
            } else if (!(slot.cell == c)) {
                // Another cell holds this slot, so the probe moves on to the next.
                continue;
            }
            head = &slot.head;
            tail = &slot.tail;
            break;
        }
    }
    if (*head < 0) {
        *head = i;
    } else {
        m_Next[static_cast<std::size_t>(*tail)] = i;
    }
    *tail = i;
}

int CVertexSet::FirstEntryOf(const Vector_3D* v) const {
    if (m_Objects.empty() || v == nullptr) {
        return -1;
    }
    const std::size_t mask = m_Objects.size() - 1;
    for (std::size_t s = HashObject(v) & mask;; s = (s + 1) & mask) {
        const ObjectSlot& slot = m_Objects[s];
        if (slot.first < 0) {
            return -1;
        }
        if (slot.v == v) {
            return slot.first;
        }
    }
}

int CVertexSet::FirstNearInCell(const Cell& c, const Vector_3D& p, int below) const {
    // Needs built tables; FindFirst returns early on an empty list, whose tables may have no
    // slots.
    const std::size_t mask = m_Cells.size() - 1;
    for (std::size_t s = HashCell(c.x, c.y, c.z) & mask;; s = (s + 1) & mask) {
        const CellSlot& slot = m_Cells[s];
        if (slot.head < 0) {
            return -1;
        }
        if (!(slot.cell == c)) {
            continue;
        }
        // Positions ascend along the chain, so the first hit is the lowest and the walk can stop
        // at the bound.
        for (std::int32_t i = slot.head; i >= 0 && (below < 0 || i < below);
             i = m_Next[static_cast<std::size_t>(i)]) {
            if (IsNear(p, *m_List[static_cast<std::size_t>(i)])) {
                return i;
            }
        }
        return -1;
    }
}

int CVertexSet::FindFirst(const Vector_3D& p, const Vector_3D* self) const {
    int best = FirstEntryOf(self);
    if (m_List.empty()) {
        return best;
    }
    if (!InGrid(p)) {
        const std::size_t end = best < 0 ? m_List.size() : static_cast<std::size_t>(best);
        for (std::size_t i = 0; i < end; ++i) {
            if (IsNear(p, *m_List[i])) {
                return static_cast<int>(i);
            }
        }
        return best;
    }
    const double at[3] = {p.x * kCellsPerUnit + kOffset, p.y * kCellsPerUnit + kOffset,
                          p.z * kCellsPerUnit + kOffset};
    std::int32_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        // An x of 0.5 gives 512.4875 to 512.5125, one cell; an x of 2^-11 gives 0.9875 to 1.0125,
        // cells 0 and 1. At most eight cells are searched over three axes.
        lo[a] = FloorToInt(at[a] - kReach);
        hi[a] = FloorToInt(at[a] + kReach);
    }
    for (std::int32_t x = lo[0]; x <= hi[0]; ++x) {
        for (std::int32_t y = lo[1]; y <= hi[1]; ++y) {
            for (std::int32_t z = lo[2]; z <= hi[2]; ++z) {
                const int i = FirstNearInCell(Cell{x, y, z}, p, best);
                if (i >= 0) {
                    best = i; // below the previous best, by the bound passed
                }
            }
        }
    }
    // Needed even for a query inside the grid: a listed point just past the limit can still be
    // near it.
    for (std::int32_t i = m_AsideHead; i >= 0 && (best < 0 || i < best);
         i = m_Next[static_cast<std::size_t>(i)]) {
        if (IsNear(p, *m_List[static_cast<std::size_t>(i)])) {
            return i;
        }
    }
    return best;
}
