#pragma once

// Chords of a face cut by a plane, and their chaining into a section outline.
//
// A chord is a face used only for its ring of at most two points, in the ring order of
// the face they came from: vertices of that face lying in the plane (|n.p - d| strictly
// below VEC_EPSILON, referenced, never owned) and new points where an edge crosses the
// plane (owned by the chord face that takes them). Points are near when strictly closer
// than VEC_EPSILON.

class CPlaneArea;

// Collects the points where g meets the plane of f, two to a chord: the first chord in
// section's own ring, further chords as its children. New crossing points are adopted
// by the chord face that takes them.
void AddPlaneChords(const CPlaneArea& g, const CPlaneArea& f, CPlaneArea& section);
// Drops every ring vertex that is the same object as, or near, the vertex kept before
// it (the ring's closing pair is not compared); children first, recursively.
void RemoveNearDuplicates(CPlaneArea& face);
// Joins the chords in chain.m_Children onto chain's ring; chords no join reaches stay.
// A joined chord is released after the chain has adopted the points it owned.
void ChainChords(CPlaneArea& chain);
