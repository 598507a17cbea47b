// VTrackPoint and VGPSTrack: the track buffer of one GPS object, with its
// position history in micro-degrees and times, the pixel track the map window
// draws (newest first), the recording's name and its start position.
#pragma once

#include <cstdint>

#include "gps/GPSPosition.h"
#include "platform/CString.h"
#include "platform/Collections.h"

// One drawn track point in client pixels of the map window.
struct VTrackPoint {
  int32_t x = 0;
  int32_t y = 0;
  // The drawn line starts anew here.
  bool newSegment = false;
  // Measurement time of the position, ns.
  int64_t time = 0;
};

// Not thread-safe: the GUI thread changes it under the control's first lock,
// the analysis updater reads it under the second.
class VGPSTrack {
 public:
  // The source of a track that no recording has filled.
  static constexpr const char* kNoTrackSource = "NoTrackSource";
  // Both coordinates of the start position before the first rebuild.
  static constexpr double kNoStartCoordinate = -400.0;

  VGPSTrack();
  VGPSTrack(const VGPSTrack&) = delete;
  VGPSTrack& operator=(const VGPSTrack&) = delete;
  ~VGPSTrack();

  // Appends (x, y) at time to the history, except when the history holds
  // more than one position and the newest one is exactly (x, y).
  void AddPosition(int32_t x, int32_t y, int64_t time);
  // AddPosition, then drops the oldest positions and times while more than
  // maximum remain (a negative maximum empties the history).
  void AddPositionLimited(int32_t x, int32_t y, int64_t time, int32_t maximum);
  // Appends a pixel point at the tail (the oldest end).
  void AppendTrackPoint(int32_t x, int32_t y, int64_t time, bool newSegment);
  // Inserts a pixel point {x, y, no new segment, time} at the head, then
  // drops tail points while more than maximum remain.
  void PushTrackPoint(int32_t x, int32_t y, int64_t time, int32_t maximum);
  // Start position (-400, -400) and source "NoTrackSource"; the lists stay.
  void Reset();

  // Empties the pixel track.
  void RemoveAllTrackPoints() noexcept {
    m_trackPoints.RemoveAll();
    Restamp();
  }
  // Empties the position history and its times.
  void RemoveAllPositions() noexcept;
  // Empties the history, its times and the pixel track: the track starts anew.
  void RemoveAll() noexcept;

  // Rewriting the history in place, oldest first: a rebuild writes its
  // positions over the ones there, so a recording of similar length reuses
  // the list nodes instead of freeing and allocating every one. Between
  // BeginRewrite and EndRewrite the history is what was written so far plus
  // the old positions after it; EndRewrite drops those.
  void BeginRewrite() noexcept;
  // AddPosition on the rewritten history.
  // Inline: called for every sample of a rebuild.
  inline void RewritePosition(int32_t x, int32_t y, int64_t time);
  void EndRewrite() noexcept;

  // The start position of the recording at the last rebuild.
  void SetLastPosition(const VGPSPosition& position) noexcept { m_startPosition = position; }
  const VGPSPosition& GetLastPosition() const noexcept { return m_startPosition; }
  void SetSource(const CString& source) { m_source = source; }
  CString GetSource() const { return m_source; }
  // Time of the newest sample appended while measuring; 0 when none.
  int64_t GetLastTime() const noexcept { return m_lastTime; }
  void SetLastTime(int64_t time) noexcept { m_lastTime = time; }

  // Pixel points, newest first.
  const CList<VTrackPoint>& GetTrackPoints() const noexcept { return m_trackPoints; }
  // History, oldest first; positions and times have equal length.
  const CList<VGPSPosition>& GetPositions() const noexcept { return m_positions; }
  const CList<int64_t>& GetTimes() const noexcept { return m_times; }
  INT_PTR GetPositionCount() const noexcept { return m_positions.GetCount(); }
  INT_PTR GetTrackPointCount() const noexcept { return m_trackPoints.GetCount(); }

  // How the pixel track changed, for those who keep what they drew from it.
  // The stamp is new after every change other than PushTrackPoint, and no
  // two tracks ever share one; while it stays, the track is the one of the
  // stamp with the points pushed at the head since and the points dropped
  // at the tail since (the counts grow with every push and drop).
  uint64_t GetTrackPointsStamp() const noexcept { return m_stamp; }
  uint64_t GetPushedTrackPoints() const noexcept { return m_pushed; }
  uint64_t GetDroppedTrackPoints() const noexcept { return m_dropped; }

 private:
  void Restamp() noexcept;

  CList<VTrackPoint> m_trackPoints{10};
  uint64_t m_stamp = 0;
  uint64_t m_pushed = 0;
  uint64_t m_dropped = 0;
  CString m_source;
  VGPSPosition m_startPosition;
  CList<VGPSPosition> m_positions{10};
  CList<int64_t> m_times{10};
  int64_t m_lastTime = 0;
  // Rewrite cursor: the next old position and time to overwrite (null:
  // append), and how many positions were written.
  POSITION m_rewritePosition = nullptr;
  POSITION m_rewriteTime = nullptr;
  INT_PTR m_rewritten = 0;
  // The position written last in the running rewrite (saves walking back a
  // node for the repeat test of every sample).
  double m_lastRewriteX = 0.0;
  double m_lastRewriteY = 0.0;
};

inline void VGPSTrack::RewritePosition(int32_t x, int32_t y, int64_t time) {
  const double px = static_cast<double>(x);
  const double py = static_cast<double>(y);
  // The same as the newest written position: nothing to write.
  if (m_rewritten > 1 && m_lastRewriteX == px && m_lastRewriteY == py) return;
  if (m_rewritePosition && m_rewriteTime) {
    m_positions.SetAt(m_rewritePosition, VGPSPosition(px, py));
    m_times.SetAt(m_rewriteTime, time);
    m_positions.GetNext(m_rewritePosition);
    m_times.GetNext(m_rewriteTime);
  } else {
    m_rewritePosition = m_rewriteTime = nullptr;
    m_positions.AddTail(VGPSPosition(px, py));
    m_times.AddTail(time);
  }
  m_lastRewriteX = px;
  m_lastRewriteY = py;
  ++m_rewritten;
}
