/*
 * Keeps a step-by-step record of how one face is cut by the section through another solid. Reports
 * about the section (chords, loops, rings) become steps at once. Reports of the planar clipper are
 * only stored, as events of at most two walks, first along the face and then along the section,
 * because crossings get their numbers and marks once both walks are complete. AddPlanarSteps must
 * therefore come after them: it numbers the crossings, builds the point lists and then writes the
 * steps. Points and chains are recognised by address, while their coordinates are copied when
 * reported.
 */
#include "clip3d/face_recorder.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "model/face.h"

namespace {

// Rounds to three decimals and strips trailing zeros: 1.500 becomes 1.5 and 2.000 becomes 2. The
// decimal point stops the stripping, so 10.000 gives 10 and not 1.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    std::string s = text;
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    if (!s.empty() && s.back() == '.') {
        s.pop_back();
    }
    // A small negative value such as -0.0004 is printed as -0.000 and stripped to -0, which is
    // shown without its sign.
    return s == "-0" ? "0" : s;
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

const char* PointPrefix(int walk) {
    return walk == 0 ? "P" : "S";
}

const char* WalkName(int walk) {
    return walk == 0 ? "face" : "section";
}

const char* OtherWalkName(int walk) {
    return walk == 0 ? "section" : "face";
}

// Whether ring b lies inside ring a, by b's first point off a's boundary.
bool RingInRing(const std::vector<Vector_2D>& b, const std::vector<Vector_2D>& a) {
    // Fewer than three points bound no area, so nothing can lie inside.
    if (a.size() < 3) {
        return false;
    }
    Polygon_2D outer;
    for (const Vector_2D& p : a) {
        outer.m_Vertices.push_back(outer.NewPoint(p.x, p.y));
    }
    // A point on a's boundary does not tell which side b is on, so the search goes on to the next
    // one. If b is empty or lies on the boundary with all its points, the answer is false.
    for (const Vector_2D& p : b) {
        const PolygonSide side = ClassifyPointInPolygon(p, &outer);
        if (side != PolygonSide::Boundary) {
            return side == PolygonSide::Inside;
        }
    }
    return false;
}

} // namespace

// Positions count from zero but are shown from one, so position 0 reads as 1. Callers pass -1 for
// a face their index does not hold, which reads as a question mark.
std::string FaceNumber(int index) {
    return index < 0 ? std::string("?") : std::to_string(index + 1);
}

std::string Text(const Vector_2D& p) {
    return "(" + Number(p.x) + ", " + Number(p.y) + ")";
}

std::string Text(const Vector_3D& p) {
    return "(" + Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z) + ")";
}

FaceRecorder::FaceRecorder(FaceSteps& steps, std::unordered_map<const CPlaneArea*, int> otherIndex,
                           std::string otherName, FacePart part)
    : m_Steps(steps), m_OtherIndex(std::move(otherIndex)), m_OtherName(std::move(otherName)),
      m_Part(part) {}

// Appends a step that starts as a copy of the last one, so the counts of chords, rings, crossings,
// fragments and pieces carry over and a caller sets only what its step changes. After the step of
// chord 3, for example, the step that begins a loop still has chords = 3. The returned reference
// points into the vector and is valid only until the next step is added.
RecordedStep& AddStep(FaceSteps& steps, StepPhase phase, std::string text) {
    RecordedStep step = steps.steps.empty() ? RecordedStep{} : steps.steps.back();
    step.phase = phase;
    step.text = std::move(text);
    // The highlighted point belongs to a single step and must not be inherited; -1 means none.
    step.list = -1;
    step.ring = -1;
    step.entry = -1;
    steps.steps.push_back(std::move(step));
    return steps.steps.back();
}

// Copies the points by value, so a recorded ring stays as it was when the clipper goes on changing
// or discards the polygon.
std::vector<Vector_2D> PlanarRingOf(const Polygon_2D& polygon) {
    std::vector<Vector_2D> ring;
    for (const Vector_2D* p : polygon.m_Vertices) {
        ring.push_back(*p);
    }
    return ring;
}

RecordedStep& FaceRecorder::Add(StepPhase phase, std::string text) {
    return AddStep(m_Steps, phase, std::move(text));
}

Vector_2D FaceRecorder::Framed(const Vector_3D& p) const {
    // As LoadFromFace carries points in: float dot products with the axes.
    const Vector_3D rel = p - m_Steps.origin;
    const float x = DotProduct(rel, m_Steps.axisX);
    const float y = DotProduct(rel, m_Steps.axisY);
    return Vector_2D(x, y);
}

std::vector<Vector_2D> FaceRecorder::FramedRing(const CPlaneArea& ring) const {
    std::vector<Vector_2D> out;
    for (const Vector_3D* p : ring.m_Vertices) {
        out.push_back(Framed(*p));
    }
    return out;
}

// Section steps.

void FaceRecorder::SectionIsFace(const CPlaneArea& solidFace) {
    m_SectionFound = true;
    // No loop number goes into m_SectionLoops here. With no chords made, SectionDone then finds
    // the counts unequal and leaves this ring alone.
    m_Steps.sectionRings.push_back(FramedRing(solidFace));
    const auto found = m_OtherIndex.find(&solidFace);
    const int index = found == m_OtherIndex.end() ? -1 : found->second;
    RecordedStep& step =
        Add(StepPhase::Section, "The plane holds " + m_OtherName + " face " + FaceNumber(index) +
                                    ": that face is the section, no chord is made");
    step.sectionRings = 1;
}

void FaceRecorder::SectionIsFaces(const std::vector<const CPlaneArea*>& solidFaces,
                                  const CPlaneArea& section) {
    m_SectionFound = true;
    // The outline goes first and the rings of the children after it, the order in which
    // SectionDone lists them too.
    m_Steps.sectionRings.push_back(FramedRing(section));
    for (const CPlaneArea* loop : section.m_Children) {
        m_Steps.sectionRings.push_back(FramedRing(*loop));
    }
    std::string names;
    for (const CPlaneArea* g : solidFaces) {
        const auto found = m_OtherIndex.find(g);
        names += (names.empty() ? "" : ", ") +
                 std::to_string(found == m_OtherIndex.end() ? -1 : found->second);
    }
    RecordedStep& step =
        Add(StepPhase::Section, "The plane holds " + m_OtherName + " faces " + names +
                                    ": the region they cover together is the section");
    step.sectionRings = static_cast<int>(m_Steps.sectionRings.size());
}

void FaceRecorder::ChordMade(const CPlaneArea& from, const CPlaneArea& chord) {
    m_SectionFound = true;
    // The first chord's address is kept because loop 1 grows in that same object: FinishFirstLoop
    // reads the whole loop from it, so it must still exist by then.
    if (m_pFirstChord == nullptr) {
        m_pFirstChord = &chord;
    }
    RecordedChord recorded;
    const auto found = m_OtherIndex.find(&from);
    recorded.otherFace = found == m_OtherIndex.end() ? -1 : found->second;
    // A chord of one point has the same front and back, so both ends are equal and the text below
    // speaks of a touch instead of a stretch.
    if (!chord.m_Vertices.empty()) {
        recorded.ends[0] = *chord.m_Vertices.front();
        recorded.ends[1] = *chord.m_Vertices.back();
    }
    recorded.framed[0] = Framed(recorded.ends[0]);
    recorded.framed[1] = Framed(recorded.ends[1]);
    m_Steps.chords.push_back(recorded);
    const int number = static_cast<int>(m_Steps.chords.size());
    // Numbers count from one in the order the chords are made; later reports name a chord by
    // looking up its address here.
    m_ChordNumber[&chord] = number;
    std::string text = "Chord " + std::to_string(number) + " made from " + m_OtherName + " face " +
                       FaceNumber(recorded.otherFace) + ": ";
    if (chord.m_Vertices.size() < 2) {
        text += "the face only touches the plane, at " + Text(recorded.framed[0]);
    } else {
        text += Text(recorded.framed[0]) + " to " + Text(recorded.framed[1]);
    }
    Add(StepPhase::Section, std::move(text)).chords = number;
}

void FaceRecorder::BeginFirstLoop() {
    // Loop 1 has no report of its own when it starts, so it is begun by whichever comes first, a
    // chord joined to it or its finish. The test on m_Loops makes further calls do nothing.
    if (m_Loops == 0) {
        m_Loops = 1;
        m_LoopClosed = false;
        Add(StepPhase::Section, "Loop 1 begun with chord 1");
    }
}

void FaceRecorder::FinishFirstLoop() {
    // Runs at most once, and does nothing where no chord was made. It is called both when a second
    // loop begins and when the section is done, whichever happens first.
    if (m_FirstFinished || m_pFirstChord == nullptr) {
        return;
    }
    BeginFirstLoop();
    m_FirstFinished = true;
    m_Steps.sectionRings.push_back(FramedRing(*m_pFirstChord));
    // m_SectionLoops runs parallel to the recorded rings: entry i is the loop number of ring i.
    m_SectionLoops.push_back(1);
    const std::size_t points = m_pFirstChord->m_Vertices.size();
    RecordedStep& step =
        Add(StepPhase::Section,
            "Loop 1 finished with " + Count(points, "point", "points") +
                (m_LoopClosed ? ": closed" : ": its ends do not meet, it is kept as it is"));
    step.sectionRings = static_cast<int>(m_Steps.sectionRings.size());
}

void FaceRecorder::LoopBegun(const CPlaneArea& chord) {
    const auto found = m_ChordNumber.find(&chord);
    const int number = found == m_ChordNumber.end() ? 0 : found->second;
    // The first loop has to be finished before the counter moves on and m_LoopClosed is reset,
    // since its closing text reads that flag.
    if (m_Loops >= 1) {
        FinishFirstLoop();
    }
    ++m_Loops;
    m_LoopClosed = false;
    Add(StepPhase::Section,
        "Loop " + std::to_string(m_Loops) + " begun with chord " + std::to_string(number));
}

void FaceRecorder::ChordJoined(const CPlaneArea& chord, int join, bool closes) {
    BeginFirstLoop();
    const auto found = m_ChordNumber.find(&chord);
    const int number = found == m_ChordNumber.end() ? 0 : found->second;
    const char* where = join == 1   ? "at the loop's end"
                        : join == 2 ? "at the loop's end, last point first"
                                    : "at the loop's start";
    // Once a chord has closed the loop the flag stays set until the next loop begins, so a later
    // join cannot clear it.
    m_LoopClosed = m_LoopClosed || closes;
    Add(StepPhase::Section, "Chord " + std::to_string(number) + " joined " + where +
                                (closes ? ", closing loop " + std::to_string(m_Loops) : ""));
}

void FaceRecorder::LoopKept(const CPlaneArea& loop) {
    m_Steps.sectionRings.push_back(FramedRing(loop));
    // Ring positions and loop numbers part ways once a loop is dropped. If loop 2 is dropped and
    // loop 3 kept, m_SectionLoops holds 1, 3 and ring 1 belongs to loop 3.
    m_SectionLoops.push_back(m_Loops);
    RecordedStep& step =
        Add(StepPhase::Section, "Loop " + std::to_string(m_Loops) + " closed with " +
                                    Count(loop.m_Vertices.size(), "point", "points"));
    step.sectionRings = static_cast<int>(m_Steps.sectionRings.size());
}

void FaceRecorder::LoopDropped(const CPlaneArea& loop) {
    // Only a step is added: neither the ring nor the loop number is recorded, so the two lists
    // stay parallel. The number itself is used up.
    Add(StepPhase::Section,
        "Loop " + std::to_string(m_Loops) + " dropped: " +
            (m_LoopClosed ? "it closed with fewer than three points" : "it did not close") + " (" +
            Count(loop.m_Vertices.size(), "point", "points") + ")");
}

void FaceRecorder::SectionDone(const CPlaneArea& section) {
    FinishFirstLoop();
    // The further loops may have been turned to read as one region: the rings as returned.
    std::vector<std::vector<Vector_2D>> rings{FramedRing(section)};
    for (const CPlaneArea* loop : section.m_Children) {
        rings.push_back(FramedRing(*loop));
    }
    // Without one loop number for each returned ring the loops could not be named, so the rings
    // recorded so far are kept. This is also the way out when whole faces made the section.
    if (rings.size() != m_SectionLoops.size()) {
        return;
    }
    m_Steps.sectionRings = rings;
    // Counts how many other rings hold ring i: an odd count makes it a hole, an even one an outer
    // boundary. A ring inside one other has depth 1 and is a hole; an island inside that hole has
    // depth 2 and bounds the section again. A single ring needs no such step.
    for (std::size_t i = 0; i < rings.size() && rings.size() > 1; ++i) {
        int depth = 0;
        int around = -1;
        for (std::size_t j = 0; j < rings.size(); ++j) {
            if (i != j && RingInRing(rings[i], rings[j])) {
                ++depth;
                // The loop named in the text is the last one in list order that holds this ring.
                around = static_cast<int>(j);
            }
        }
        const std::string loop = "Loop " + std::to_string(m_SectionLoops[i]);
        if (depth % 2 == 1) {
            Add(StepPhase::Section, loop + " lies inside loop " +
                                        std::to_string(m_SectionLoops[around]) +
                                        ": a hole of the section");
        } else {
            Add(StepPhase::Section, loop + " bounds the section from outside");
        }
    }
}

// Planar clipper reports.

void FaceRecorder::WalkBegun(Polygon_2D& subject, Polygon_2D& clip) {
    // Walk 0 goes along the face and walk 1 along the section; a further begin is ignored. The
    // other planar reports do nothing until a walk has begun.
    if (m_Walk >= 1) {
        return;
    }
    Walk& walk = m_Walks[++m_Walk];
    walk.subject = &subject;
    walk.clip = &clip;
    // Edges and points are numbered through all rings of the subject without starting over. With
    // an outline of four points and a hole of three, the outline has 0 to 3, the hole 4 to 6, and
    // firstEdge holds 0 and 4.
    int edge = 0;
    ForEachRing(&subject, [&](Polygon_2D& ring) {
        walk.firstEdge.push_back(edge);
        // The addresses serve to recognise points in later reports; the copies in ringPoints keep
        // the coordinates as they are now.
        walk.rings.emplace_back(ring.m_Vertices.begin(), ring.m_Vertices.end());
        walk.ringPoints.emplace_back();
        for (const Vector_2D* p : ring.m_Vertices) {
            walk.ringPoints.back().push_back(*p);
        }
        for (const Vector_2D* p : ring.m_Vertices) {
            walk.vertexName.emplace(p, edge++);
        }
    });
}

int FaceRecorder::RingOfEdge(const Walk& walk, int edge) const {
    // Searched from the last ring back, so the first start not above the edge is the right one:
    // with starts 0 and 4, edge 5 is in ring 1 and edge 3 in ring 0. A negative edge gives -1, but
    // an edge past the end still gives the last ring.
    for (std::size_t r = walk.firstEdge.size(); r-- > 0;) {
        if (edge >= walk.firstEdge[r]) {
            return static_cast<int>(r);
        }
    }
    return -1;
}

int FaceRecorder::RingOfPoint(const Walk& walk, const Vector_2D* p) const {
    const auto vertex = walk.vertexName.find(p);
    if (vertex != walk.vertexName.end()) {
        return RingOfEdge(walk, vertex->second);
    }
    // A crossing is no vertex of the ring; it belongs to the ring of the subject edge it was found
    // on.
    const auto crossing = walk.crossingOf.find(p);
    if (crossing != walk.crossingOf.end()) {
        return RingOfEdge(walk, walk.crossings[crossing->second].edges.subject);
    }
    return -1;
}

void FaceRecorder::CrossingFound(const Vector_2D& crossing) {
    if (m_Walk < 0) {
        return;
    }
    Walk& walk = m_Walks[m_Walk];
    // If the address of an earlier crossing is used again, it now names the newer one.
    walk.crossingOf[&crossing] = static_cast<int>(walk.crossings.size());
    // The number of events so far is stored as well: NumberCrossings uses it to tell which
    // stretches were reported before this crossing was found.
    walk.crossings.push_back({&crossing, crossing, crossing.m_Edges, walk.events.size()});
    if (m_Walk == 1) {
        // Towards the end of the face edge the crossing lies on (the section's walk names
        // it as the clip edge), tested against the section, the walk's subject.
        const Walk& face = m_Walks[0];
        const int ring = RingOfEdge(face, crossing.m_Edges.clip);
        if (ring >= 0) {
            const auto& points = face.ringPoints[static_cast<std::size_t>(ring)];
            const std::size_t k = static_cast<std::size_t>(
                crossing.m_Edges.clip - face.firstEdge[static_cast<std::size_t>(ring)]);
            // RingOfEdge does not check the upper end, so the position within the ring is tested
            // before it is used.
            if (k < points.size()) {
                // The last edge of a ring ends at its first point, hence the wrap: in a ring of
                // four, edge 3 runs to point 0.
                const Vector_2D& end = points[(k + 1) % points.size()];
                walk.crossings.back().faceEnters =
                    ClassifyPointInRegion((crossing + end) * 0.5, walk.subject) ==
                    PolygonSide::Inside;
            }
        }
    }
    Event event;
    event.kind = Kind::Crossing;
    event.index = static_cast<int>(walk.crossings.size()) - 1;
    walk.events.push_back(event);
}

void FaceRecorder::FragmentBegun(const Polygon_2D& fragment) {
    if (m_Walk < 0) {
        return;
    }
    const int index = static_cast<int>(m_Steps.fragments.size());
    m_Steps.fragments.push_back(PlanarRingOf(fragment));
    // From here on the fragment is known by its address, until it is absorbed by another chain or
    // dropped.
    m_FragmentOf[&fragment] = index;
    m_Labels[&fragment] = "fragment " + std::to_string(index + 1);
    m_pCurrent = &fragment;
    Event event;
    event.kind = Kind::Begun;
    event.index = index;
    // An empty fragment has no start; the null pointer is later written as "nothing" by PointName.
    event.to = fragment.m_Vertices.empty() ? nullptr : fragment.m_Vertices.front();
    if (event.to != nullptr) {
        event.toAt = *event.to;
    }
    event.fragmentPoints = static_cast<int>(fragment.m_Vertices.size());
    m_Walks[m_Walk].events.push_back(event);
}

void FaceRecorder::Stretch(const Vector_2D& from, const Vector_2D& to, bool kept) {
    if (m_Walk < 0) {
        return;
    }
    Walk& walk = m_Walks[m_Walk];
    Event event;
    event.kind = Kind::Stretch;
    event.from = &from;
    event.to = &to;
    event.fromAt = from;
    event.toAt = to;
    event.kept = kept;
    // The side is found from the stretch's midpoint and serves the text alone. Whether the stretch
    // is kept was decided by the caller and is stored separately.
    event.side = ClassifyPointInRegion((from + to) * 0.5, walk.clip);
    event.ring = RingOfPoint(walk, &to);
    // A kept stretch has changed the open fragment, so its copy is taken afresh. A stretch left
    // out changes no fragment, and its event repeats the point count of the latest one.
    if (kept && m_pCurrent != nullptr) {
        const int index = m_FragmentOf[m_pCurrent];
        m_Steps.fragments[static_cast<std::size_t>(index)] = PlanarRingOf(*m_pCurrent);
        event.index = index;
    }
    event.fragmentPoints =
        m_Steps.fragments.empty() ? 0 : static_cast<int>(m_Steps.fragments.back().size());
    walk.events.push_back(event);
}

void FaceRecorder::FragmentClosed(const Polygon_2D& fragment) {
    if (m_Walk < 0) {
        return;
    }
    // A fragment whose beginning was not recorded has no number to close, so the report is
    // ignored.
    const auto found = m_FragmentOf.find(&fragment);
    if (found == m_FragmentOf.end()) {
        return;
    }
    m_Steps.fragments[static_cast<std::size_t>(found->second)] = PlanarRingOf(fragment);
    Event event;
    event.kind = Kind::Closed;
    event.index = found->second;
    event.to = fragment.m_Vertices.empty() ? nullptr : fragment.m_Vertices.back();
    if (event.to != nullptr) {
        event.toAt = *event.to;
    }
    event.fragmentPoints = static_cast<int>(m_Steps.fragments.back().size());
    m_Walks[m_Walk].events.push_back(event);
    m_pCurrent = nullptr;
}

// Chains that were never labelled, or whose label was erased, still get a readable name.
std::string FaceRecorder::Label(const Polygon_2D& chain) {
    const auto found = m_Labels.find(&chain);
    return found == m_Labels.end() ? std::string("a chain") : found->second;
}

void FaceRecorder::FragmentsJoined(const Polygon_2D& fragment, const Polygon_2D& absorbed,
                                   bool reversed) {
    // The text is built before the labels are erased below, since it needs the names of both
    // chains. It is held in m_Joins so that AddPlanarSteps can place it after the steps of the
    // walks.
    std::string text = Label(absorbed) + " joined onto the end of " + Label(fragment);
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (reversed) {
        text += ", walked from its last point";
    }
    text += ": " + Count(fragment.m_Vertices.size(), "point", "points") + " in the chain";
    m_Joins.push_back({std::move(text)});
    // The absorbed chain is discarded: its address may be reused by a later one.
    m_Labels.erase(&absorbed);
    m_FragmentOf.erase(&absorbed);
}

void FaceRecorder::LoopSplitOff(const Polygon_2D& chain, const Polygon_2D& loop) {
    const std::string label = "split ring " + std::to_string(++m_SplitRings);
    m_Labels[&loop] = label;
    // The count is one less than the points the loop holds, so five stored points read as four.
    // The test for an empty loop keeps the unsigned subtraction from wrapping round.
    std::string text =
        "The chain of " + Label(chain) + " came back to a point it passed: the loop since then, " +
        Count(loop.m_Vertices.empty() ? 0 : loop.m_Vertices.size() - 1, "point", "points") +
        ", becomes " + label;
    m_Joins.push_back({std::move(text)});
}

void FaceRecorder::ChainDropped(const Polygon_2D& chain) {
    std::string text = "The chain of " + Label(chain) + " is left with " +
                       Count(chain.m_Vertices.size(), "point", "points") +
                       ", which bound nothing: dropped";
    m_Joins.push_back({std::move(text)});
    // The name was needed for the text above; now it is forgotten, so that a later chain at the
    // same address does not inherit it.
    m_Labels.erase(&chain);
    m_FragmentOf.erase(&chain);
}

void FaceRecorder::PieceFound(const Polygon_2D& piece) {
    // The outline comes first and the holes follow. AddPlanarSteps relies on this when it takes
    // the first ring's points and counts the others as holes.
    std::vector<std::vector<Vector_2D>> rings{PlanarRingOf(piece)};
    for (const Polygon_2D* hole : piece.m_Children) {
        rings.push_back(PlanarRingOf(*hole));
    }
    m_Steps.pieces.push_back(std::move(rings));
}

// The planar steps, once the clipper is done.

std::string FaceRecorder::PointName(int walk, const Vector_2D* p, const Vector_2D& at) const {
    // A point is named as a vertex of the walk's subject if it is one, then as a numbered
    // crossing, else by its coordinates alone. NumberCrossings must have filled the walk's numbers
    // before this is called.
    const Walk& w = m_Walks[walk];
    if (p == nullptr) {
        return "nothing";
    }
    const auto vertex = w.vertexName.find(p);
    if (vertex != w.vertexName.end()) {
        return std::string(WalkName(walk)) + " point " + PointPrefix(walk) +
               std::to_string(vertex->second + 1) + " " + Text(at);
    }
    const auto crossing = w.crossingOf.find(p);
    if (crossing != w.crossingOf.end()) {
        return "crossing " + std::to_string(w.numbers[static_cast<std::size_t>(crossing->second)]) +
               " " + Text(at);
    }
    return Text(at);
}

void FaceRecorder::NumberCrossings() {
    std::vector<std::string>& marks = m_CrossingMarks;
    // The face's walk: numbers in the order found; the inside test of the stretches on
    // either side of each crossing gives its mark.
    Walk& face = m_Walks[0];
    for (std::size_t i = 0; i < face.crossings.size(); ++i) {
        const Found& found = face.crossings[i];
        // Zero means no number yet. A crossing closer than the tolerance to a recorded one is the
        // same point met again: it takes that number and adds no second record.
        int number = 0;
        for (const RecordedCrossing& known : m_Steps.crossings) {
            if (Distance(known.at, found.at) < VEC_EPSILON_D) {
                number = known.number;
            }
        }
        face.numbers.push_back(number);
        if (number != 0) {
            continue;
        }
        const int ring = RingOfEdge(face, found.edges.subject);
        std::vector<const Event*> stretches;
        std::size_t next = 0;
        for (std::size_t e = 0; e < face.events.size(); ++e) {
            const Event& event = face.events[e];
            if (event.kind != Kind::Stretch || event.ring != ring) {
                continue;
            }
            // Counts the stretches of this ring reported before the crossing was found, which
            // makes next the position of the first one reported after it.
            if (e < found.event) {
                ++next;
            }
            stretches.push_back(&event);
        }
        RecordedCrossing recorded;
        recorded.number = static_cast<int>(m_Steps.crossings.size()) + 1;
        recorded.at = found.at;
        recorded.edges = found.edges;
        std::string mark = "(not walked)";
        if (!stretches.empty()) {
            // The stretch ending at the crossing comes right after it is found; the one
            // after that leaves it (the ring is cyclic).
            std::size_t after = next % stretches.size();
            if (stretches[after]->to == found.point) {
                after = (after + 1) % stretches.size();
            }
            // Say the ring has six stretches and two came before the crossing. If stretch 2 ends
            // at the crossing, after is 3 and before is 2. With five before it, stretch 5 ends
            // there, after wraps to 0 and before is 5.
            const std::size_t before = (after + stretches.size() - 1) % stretches.size();
            // The face's walk of its outside part keeps what lies outside the section.
            const bool keepsInside = m_Part == FacePart::Inside;
            // The kept flag means inside for one part of the face and outside for the other;
            // comparing it with keepsInside turns both into whether the stretch counts as inside
            // the section.
            const bool in = stretches[after]->kept == keepsInside;
            const bool was = stretches[before]->kept == keepsInside;
            recorded.entering = in;
            mark = in && !was   ? "entering (derived)"
                   : !in && was ? "leaving (derived)"
                   : in         ? "inside on both sides (derived)"
                                : "touching, outside on both sides (derived)";
        }
        // Replaces the zero pushed above. A number is always the crossing's position in
        // m_Steps.crossings plus one, and marks grows along with that list, so both can be read
        // with one index.
        face.numbers.back() = recorded.number;
        m_Steps.crossings.push_back(recorded);
        marks.push_back(mark);
    }
    // The section's walk meets the same points from the other side.
    Walk& section = m_Walks[1];
    for (const Found& found : section.crossings) {
        int number = 0;
        // Takes the nearest recorded crossing within ten times the tolerance, a wider reach than
        // among the face's own, since the two walks compute the same point separately.
        double nearest = 10.0 * VEC_EPSILON_D;
        for (const RecordedCrossing& known : m_Steps.crossings) {
            const double d = Distance(known.at, found.at);
            if (d < nearest) {
                nearest = d;
                number = known.number;
            }
        }
        if (number == 0) {
            RecordedCrossing recorded;
            recorded.number = static_cast<int>(m_Steps.crossings.size()) + 1;
            recorded.at = found.at;
            // In this walk the section is the subject. The edges are swapped so that in every
            // recorded crossing subject is the face's edge and clip the section's.
            recorded.edges = CrossingEdges{found.edges.clip, found.edges.subject};
            recorded.entering = found.faceEnters;
            const std::string mark = found.faceEnters ? "entering (derived)" : "leaving (derived)";
            m_Steps.crossings.push_back(recorded);
            marks.push_back(mark);
            number = recorded.number;
        }
        section.numbers.push_back(number);
    }
}

void FaceRecorder::WritePointLists() {
    for (int w = 0; w < 2; ++w) {
        Walk& walk = m_Walks[w];
        auto& lists = m_Steps.pointLists[w];
        lists.clear();
        for (std::size_t r = 0; r < walk.rings.size(); ++r) {
            std::vector<PointListEntry> entries;
            const auto& ring = walk.rings[r];
            for (std::size_t k = 0; k < ring.size(); ++k) {
                // Remembers where each point stands in its list, so that WriteWalk and the
                // crossing steps can highlight it by address.
                walk.entryOf[ring[k]] = {static_cast<int>(r), static_cast<int>(entries.size())};
                entries.push_back({walk.ringPoints[r][k], 0});
                const int edge = walk.firstEdge[r] + static_cast<int>(k);
                // After each point come the crossings on the edge that starts there, in the order
                // the walk found them. With crossings 1 and 2 on the first edge the list reads
                // first point, 1, 2, second point, and the second point is entry 3. Plain points
                // carry the number 0.
                for (std::size_t c = 0; c < walk.crossings.size(); ++c) {
                    if (walk.crossings[c].edges.subject == edge) {
                        walk.entryOf[walk.crossings[c].point] = {static_cast<int>(r),
                                                                 static_cast<int>(entries.size())};
                        entries.push_back({walk.crossings[c].at, walk.numbers[c]});
                    }
                }
            }
            lists.push_back(std::move(entries));
        }
    }
}

void FaceRecorder::WriteWalk(int w) {
    Walk& walk = m_Walks[w];
    const std::string name = WalkName(w);
    const std::string other = OtherWalkName(w);
    // The face minus the section keeps the face's boundary outside the section and the
    // section's inside the face.
    const char* keptSide = w == 0 && m_Part == FacePart::Outside ? "outside" : "inside";
    Add(StepPhase::Walk,
        "Walk along the " + name + "'s boundary: its stretches " + keptSide + " the " + other +
            " are kept" +
            (w == 0 ? "" : " (those along the face's boundary were taken by the face's walk)"));
    // A point without an entry in this walk's lists leaves the step without a highlight, as
    // AddStep set it.
    const auto highlight = [&](RecordedStep& step, const Vector_2D* p) {
        const auto found = walk.entryOf.find(p);
        if (found != walk.entryOf.end()) {
            step.list = w;
            step.ring = found->second.first;
            step.entry = found->second.second;
        }
    };
    for (const Event& event : walk.events) {
        // Crossings have steps of their own, written by AddPlanarSteps before the walks.
        if (event.kind == Kind::Crossing) {
            continue;
        }
        const std::string fragment = "Fragment " + std::to_string(event.index + 1);
        if (event.kind == Kind::Begun) {
            RecordedStep& step =
                Add(StepPhase::Walk, fragment + " begun at " + PointName(w, event.to, event.toAt));
            // Fragments up to this one exist from here on; the steps that follow inherit the count
            // from AddStep.
            step.fragments = event.index + 1;
            step.fragmentPoints = event.fragmentPoints;
            highlight(step, event.to);
        } else if (event.kind == Kind::Closed) {
            RecordedStep& step =
                Add(StepPhase::Walk,
                    fragment + " closed at " + PointName(w, event.to, event.toAt) + ": " +
                        Count(static_cast<std::size_t>(event.fragmentPoints), "point", "points"));
            step.fragmentPoints = event.fragmentPoints;
            highlight(step, event.to);
        } else {
            const char* where = event.side == PolygonSide::Inside    ? "inside"
                                : event.side == PolygonSide::Outside ? "outside"
                                                                     : "along the boundary of";
            std::string text = name + " ring " + std::to_string(event.ring + 1) + ": " +
                               PointName(w, event.from, event.fromAt) + " to " +
                               PointName(w, event.to, event.toAt) + ", " + where + " the " + other +
                               ": " + (event.kept ? "kept" : "left out");
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
            RecordedStep& step = Add(StepPhase::Walk, std::move(text));
            step.fragmentPoints = event.fragmentPoints;
            highlight(step, event.to);
        }
    }
}

void FaceRecorder::AddPlanarSteps() {
    // No walk was begun, so there are no crossings or point lists to write, and one step says why.
    if (m_Walk < 0) {
        Add(StepPhase::Walk, m_Part == FacePart::Inside
                                 ? "The face or the section bounds no area: nothing is common"
                                 : "The face or the section bounds no area: there is no walk");
        return;
    }
    // The order matters: the point lists copy the numbers given here, and the steps below look up
    // both the numbers and the list entries.
    NumberCrossings();
    WritePointLists();
    for (std::size_t i = 0; i < m_Steps.crossings.size(); ++i) {
        const RecordedCrossing& crossing = m_Steps.crossings[i];
        // Edge k runs from point k to the next point of its ring.
        const std::string faceEdge = std::to_string(crossing.edges.subject + 1);
        const std::string sectionEdge = std::to_string(crossing.edges.clip + 1);
        RecordedStep& step =
            Add(StepPhase::Crossings,
                "Crossing " + std::to_string(crossing.number) + ": face edge " + faceEdge +
                    " (from P" + faceEdge + ") meets section edge " + sectionEdge + " (from S" +
                    sectionEdge + ") at " + Text(crossing.at) + ", " + m_CrossingMarks[i]);
        step.crossings = crossing.number;
        // Highlighted where the face's list holds it, else the section's.
        for (int w = 0; w < 2 && step.list < 0; ++w) {
            const Walk& walk = m_Walks[w];
            for (std::size_t c = 0; c < walk.crossings.size(); ++c) {
                if (walk.numbers[c] == crossing.number) {
                    const auto at = walk.entryOf.find(walk.crossings[c].point);
                    if (at != walk.entryOf.end()) {
                        step.list = w;
                        step.ring = at->second.first;
                        step.entry = at->second.second;
                    }
                    // The first crossing of the walk with this number decides. If it has no entry,
                    // the loop over the walks goes on to the section's list.
                    break;
                }
            }
        }
    }
    // Goes up to m_Walk only, so a section walk that never began gets no heading.
    for (int w = 0; w <= m_Walk; ++w) {
        WriteWalk(w);
    }
    for (const Join& join : m_Joins) {
        Add(StepPhase::Walk, join.text);
    }
    if (m_Steps.pieces.empty()) {
        Add(StepPhase::Walk, std::string("No piece: nothing of the face lies ") +
                                 (m_Part == FacePart::Inside ? "inside" : "outside") +
                                 " the section");
    }
    for (std::size_t p = 0; p < m_Steps.pieces.size(); ++p) {
        const auto& piece = m_Steps.pieces[p];
        std::string text = "Piece " + std::to_string(p + 1) + ": " +
                           Count(piece.front().size(), "point", "points");
        if (piece.size() > 1) {
            text += ", " + Count(piece.size() - 1, "hole", "holes");
        }
        // The count includes this piece, so the pieces come into view one step at a time.
        Add(StepPhase::Walk, std::move(text)).pieces = static_cast<int>(p) + 1;
    }
}
