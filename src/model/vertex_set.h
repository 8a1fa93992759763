#pragma once

// A solid's vertex set: heap vertices in the order they were listed, with an index by
// position and by object so that the near searches do not walk the whole list.
//
// The searches answer exactly what a walk from the head answers: the FIRST listed vertex
// that is the given object or whose float Distance to the point is strictly below
// VEC_EPSILON, not the nearest. Every edit goes through the members below, which keep the
// index in step; nothing else can change the list. A listed vertex keeps its position
// while listed: code that moves one in place calls Reindex() afterwards.
//
// Index: cells of 2^-10 per axis, their borders at odd multiples of 2^-11. A near pair differs by
// less than 1.1e-5 on every axis (the float Distance is below 1e-5 only then), so the cells within
// 0.0125 cell widths of the point hold every candidate; that is one cell unless the point lies by a
// cell border. Points with a coordinate of magnitude 2^20 or more, or not finite, are kept aside
// and always examined; a query at such a point walks the whole list.

#include <cstdint>
#include <vector>

#include "geometry/vector.h"

class CVertexSet {
  public:
    using const_iterator = std::vector<Vector_3D*>::const_iterator;

    CVertexSet() = default;
    CVertexSet(const CVertexSet&) = delete;
    CVertexSet& operator=(const CVertexSet&) = delete;

    const_iterator begin() const { return m_List.begin(); }
    const_iterator end() const { return m_List.end(); }
    std::size_t size() const { return m_List.size(); }
    bool empty() const { return m_List.empty(); }
    Vector_3D* front() const { return m_List.front(); }
    Vector_3D* back() const { return m_List.back(); }
    Vector_3D* operator[](std::size_t i) const { return m_List[i]; }

    // List edits; none of them deletes a vertex.
    void push_back(Vector_3D* v);
    void pop_back();
    void pop_front();
    void clear();
    void remove(const Vector_3D* v); // every entry of that object
    // Moves other's entries in before pos (the list's own order kept); other is left empty.
    void splice(const_iterator pos, CVertexSet& other);
    // Rebuilds the index from the positions the listed vertices hold now.
    void Reindex();

    // Position of the first entry that is self or lies near p, else -1. self may be null.
    int FindFirst(const Vector_3D& p, const Vector_3D* self) const;
    // Position of the first entry near p, else -1.
    int FindFirstNear(const Vector_3D& p) const { return FindFirst(p, nullptr); }
    // Whether v itself is listed.
    bool Holds(const Vector_3D* v) const { return FirstEntryOf(v) >= 0; }

  private:
    struct Cell {
        std::int32_t x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellSlot {
        Cell cell;
        std::int32_t head = -1; // first entry of the cell, -1 for an unused slot
        std::int32_t tail = -1;
    };
    struct ObjectSlot {
        const Vector_3D* v = nullptr;
        std::int32_t first = -1; // first entry of that object
    };

    static bool InGrid(const Vector_3D& p);
    static Cell CellOf(const Vector_3D& p);
    int FirstEntryOf(const Vector_3D* v) const;
    // The first entry of cell c near p, if it comes before entry `below` (-1: no bound).
    int FirstNearInCell(const Cell& c, const Vector_3D& p, int below) const;
    void Index(std::int32_t i);

    std::vector<Vector_3D*> m_List;
    std::vector<std::int32_t> m_Next;  // next entry of the same cell (or of the aside list)
    std::vector<CellSlot> m_Cells;     // open addressing, a power of two in size
    std::vector<ObjectSlot> m_Objects; // open addressing, a power of two in size
    std::int32_t m_AsideHead = -1;
    std::int32_t m_AsideTail = -1;
};
