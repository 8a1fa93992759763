#pragma once

// Chords of a face cut by a plane, and their chaining into a section outline.

class CPlaneArea;

// Collects the points where g meets the plane of f, two to a chord: the first chord in
// section's own ring, further chords as its children. New crossing points are adopted
// by the chord face that takes them.
void AddPlaneChords(CPlaneArea& g, const CPlaneArea& f, CPlaneArea& section);
// Joins the chords in chain.m_Children onto chain's ring; chords no join reaches stay.
void ChainChords(CPlaneArea& chain);
