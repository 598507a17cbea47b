// VGPSTrack: the history and pixel-track buffer operations.
#include "gps/GPSTrack.h"

#include <atomic>

namespace {
// Stamps of all tracks: a track made where a deleted one lay gets another.
std::atomic<uint64_t> g_nextStamp{1};
}  // namespace

// Relaxed order is enough: the stamp only has to be unique, and no other data is published through
// it.
void VGPSTrack::Restamp() noexcept { m_stamp = g_nextStamp.fetch_add(1, std::memory_order_relaxed); }

VGPSTrack::VGPSTrack()
    : m_source(kNoTrackSource), m_startPosition(kNoStartCoordinate, kNoStartCoordinate) {
  Restamp();
}

VGPSTrack::~VGPSTrack() { RemoveAll(); }

void VGPSTrack::AddPosition(int32_t x, int32_t y, int64_t time) {
  const double px = static_cast<double>(x);
  const double py = static_cast<double>(y);
  // The repeat test needs two entries, so an object standing still keeps two equal positions: of
  // A, A, A the third is dropped, along with its time, which keeps both lists equally long.
  if (m_positions.GetCount() > 1 && m_positions.GetTail().IsAt(px, py)) return;
  m_positions.AddTail(VGPSPosition(px, py));
  m_times.AddTail(time);
}

void VGPSTrack::AddPositionLimited(int32_t x, int32_t y, int64_t time, int32_t maximum) {
  // Trimming runs even when the position was skipped as a repeat, so a lowered maximum still takes
  // effect.
  AddPosition(x, y, time);
  // Stops at empty, so a negative maximum cannot run past the lists.
  while (m_positions.GetCount() > maximum && !m_positions.IsEmpty()) m_positions.RemoveHead();
  while (m_times.GetCount() > maximum && !m_times.IsEmpty()) m_times.RemoveHead();
}

void VGPSTrack::AppendTrackPoint(int32_t x, int32_t y, int64_t time, bool newSegment) {
  m_trackPoints.AddTail(VTrackPoint{x, y, newSegment, time});
  // The push and drop counts cannot describe a point added at the tail, so whoever kept a drawing
  // needs a new stamp.
  Restamp();
}

void VGPSTrack::PushTrackPoint(int32_t x, int32_t y, int64_t time, int32_t maximum) {
  m_trackPoints.AddHead(VTrackPoint{x, y, false, time});
  // No new stamp here; the counts carry the change. With 5 points and a maximum of 5, one push
  // raises both counts by 1.
  ++m_pushed;
  while (m_trackPoints.GetCount() > maximum && !m_trackPoints.IsEmpty()) {
    m_trackPoints.RemoveTail();
    ++m_dropped;
  }
}

void VGPSTrack::Reset() {
  m_startPosition = VGPSPosition(kNoStartCoordinate, kNoStartCoordinate);
  m_source = kNoTrackSource;
}

void VGPSTrack::RemoveAllPositions() noexcept {
  m_positions.RemoveAll();
  m_times.RemoveAll();
}

void VGPSTrack::RemoveAll() noexcept {
  RemoveAllPositions();
  RemoveAllTrackPoints();
}

void VGPSTrack::BeginRewrite() noexcept {
  // On an empty history the cursors are null, and RewritePosition then appends.
  m_rewritePosition = m_positions.GetHeadPosition();
  m_rewriteTime = m_times.GetHeadPosition();
  m_rewritten = 0;
}

void VGPSTrack::EndRewrite() noexcept {
  while (m_positions.GetCount() > m_rewritten && !m_positions.IsEmpty()) m_positions.RemoveTail();
  while (m_times.GetCount() > m_rewritten && !m_times.IsEmpty()) m_times.RemoveTail();
  // After a shorter rewrite the cursors point at the first leftover nodes, which the loops have
  // just removed.
  m_rewritePosition = m_rewriteTime = nullptr;
  m_rewritten = 0;
}
