// Track building through the real control and the fake host's recordings:
// the growing road while measuring (granularity, track size, newest pixel
// point first), the rebuild from the whole recording (first position and
// source), measurement start and stop, new data, and hosts whose history
// readers fail. Every test ends with the host's ledgers balanced, so no
// reader is left open.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"
#include "maps/MapWnd.h"
#include "tests/maps/stub_map_wnd.h"
#include "platform/OleTypes.h"
#include "tests/control/gps_object_texts.h"
#include "tests/support/DetachedControl.h"

// The seam the control grants tests: a map window of their own.
class TracksTestAccess {
 public:
  static void SetMapWindow(CNavrelCtrl* ctrl, VMapWnd* wnd) { ctrl->m_pMapWnd = wnd; }
};

namespace {

using Host::FailMode;
using Host::FakeHost;
using Host::FakeSignal;

constexpr int64_t kSecond = 1000000000;
constexpr int64_t kStart = 10 * kSecond;

// A map back-end without a window: one pixel per 1000 micro-degrees. Builds
// its pixel tracks as every back-end does: new positions at the head, a
// redraw from the newest history position backwards.
class TrackMapWnd : public StubMapWnd {
 public:
  void GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) override {
    *x = longitude / 1000;
    *y = latitude / 1000;
  }
  bool MoveMap(int32_t, int32_t) override {
    ++moves;
    return moveResult;
  }
  void DrawPosition(int32_t longitude, int32_t latitude, int64_t time, VGPSTrack* track) override {
    if (!track) return;
    int32_t x = 0, y = 0;
    GeoToClient(longitude, latitude, &x, &y);
    track->PushTrackPoint(x, y, time, GetMaxTrackPoints());
  }
  void DrawObjects(VGPSObject* object) override {
    ++redraws;
    for (POSITION pos = GetObjectList()->GetHeadPosition(); pos;) {
      VGPSObject* each = GetObjectList()->GetNext(pos);
      if (each->IsSecondCursorMarker() || (object && each != object)) continue;
      VGPSTrack* track = each->GetTrack();
      track->RemoveAllTrackPoints();
      POSITION p = track->GetPositions().GetTailPosition();
      POSITION t = track->GetTimes().GetTailPosition();
      while (p && t) {
        const VGPSPosition& position = track->GetPositions().GetPrev(p);
        const int64_t time = track->GetTimes().GetPrev(t);
        int32_t x = 0, y = 0;
        GeoToClient(static_cast<int32_t>(position.GetX()), static_cast<int32_t>(position.GetY()),
                    &x, &y);
        track->AppendTrackPoint(x, y, time, false);
      }
    }
  }

  int moves = 0;
  int redraws = 0;
  bool moveResult = false;
};

class TracksTest : public TestSupport::DetachedControlTest {
 protected:
  TracksTest() { options.releaseColorSignals = false; }
  void PrepareHost(FakeHost& fake) override {
    lon = fake.AddSignal(FakeSignal("Lon"));
    lat = fake.AddSignal(FakeSignal("Lat"));
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DetachedControlTest::SetUp());
    ASSERT_TRUE(SUCCEEDED(ctrl->GetControllingUnknown()->QueryInterface(
        IID_ITelmiraActiveX, reinterpret_cast<void**>(&telmira))));
    map.SetObjectList(&ctrl->GetGpsObjects());
  }
  void TearDown() override {
    TracksTestAccess::SetMapWindow(ctrl, nullptr);
    telmira->Release();
    DetachedControlTest::TearDown();
  }

  VGPSObject* AddCar(const char* x = "GPS_x=Lon", const char* y = "GPS_y=Lat") {
    std::vector<const char*> texts = {"DisplayName=Car", "Master=1"};
    if (x) texts.push_back(x);
    if (y) texts.push_back(y);
    const uint32_t handle = ControlTesting::AddGpsObjectWithTexts(ctrl, texts);
    return ControlTesting::GpsObjectOfHandle(ctrl, handle);
  }
  // count samples step ns apart from start: longitude 8 + i/1000 degrees,
  // latitude 50 + i/1000 degrees, so every sample has its own position.
  void Record(int64_t start, int64_t step, int count, int first = 0) {
    for (int i = first; i < first + count; ++i) {
      const auto t = static_cast<ULONGLONG>(start + (i - first) * step);
      host->AddSample(lon, t, 8.0 + i / 1000.0);
      host->AddSample(lat, t, 50.0 + i / 1000.0);
    }
  }
  void UseMap() { TracksTestAccess::SetMapWindow(ctrl, &map); }

  static std::vector<int64_t> Times(const VGPSTrack* track) {
    std::vector<int64_t> times;
    for (POSITION pos = track->GetTimes().GetHeadPosition(); pos;)
      times.push_back(track->GetTimes().GetNext(pos));
    return times;
  }
  static std::vector<int64_t> PointTimes(const VGPSTrack* track) {
    std::vector<int64_t> times;
    for (POSITION pos = track->GetTrackPoints().GetHeadPosition(); pos;)
      times.push_back(track->GetTrackPoints().GetNext(pos).time);
    return times;
  }
  static bool HoldsPoison(const VGPSTrack* track) {
    const int32_t poison = VGPSObject::MicroDegreesFromDegrees(FakeHost::kPoisonValue);
    for (POSITION pos = track->GetPositions().GetHeadPosition(); pos;) {
      const VGPSPosition& p = track->GetPositions().GetNext(pos);
      if (p.GetX() == poison || p.GetY() == poison) return true;
    }
    for (int64_t t : Times(track))
      if (static_cast<ULONGLONG>(t) == FakeHost::kPoisonTime) return true;
    return false;
  }

  ITelmiraActiveX* telmira = nullptr;
  TrackMapWnd map;
  ULONG lon = 0, lat = 0;
};

TEST_F(TracksTest, GrowingRoadThinsByGranularityAndKeepsTheNewestFirst) {
  VGPSObject* car = AddCar();
  ASSERT_NE(car, nullptr);
  UseMap();
  map.SetMaxTrackPoints(3);
  ctrl->GetTrackOptions().TrackSize = 4;
  Record(kStart, kSecond / 2, 20);  // 0.5 s apart: 10 s .. 19.5 s
  ASSERT_EQ(telmira->OnMeasurementStart(), S_OK);
  EXPECT_TRUE(ctrl->IsMeasurementRunning());

  ctrl->UpdateTracksFromHost();
  VGPSTrack* track = car->GetTrack();
  // A sample exactly 1 s after the last accepted one is refused: 2 s apart;
  // the history keeps the newest four.
  EXPECT_EQ(Times(track), (std::vector<int64_t>{kStart + 2 * kSecond, kStart + 4 * kSecond,
                                                 kStart + 6 * kSecond, kStart + 8 * kSecond}));
  EXPECT_EQ(track->GetLastTime(), kStart + 8 * kSecond);
  EXPECT_EQ(track->GetPositions().GetTail().GetX(), 8016000.0) << "sample 16, micro-degrees";
  // Pixel points newest first, bounded by the map window's maximum.
  EXPECT_EQ(PointTimes(track), (std::vector<int64_t>{kStart + 8 * kSecond, kStart + 6 * kSecond,
                                                      kStart + 4 * kSecond}));
  EXPECT_EQ(track->GetTrackPoints().GetHead().x, 8016);

  // New samples: the track goes on from its last time without repeating it.
  Record(kStart + 10 * kSecond, kSecond / 2, 8, 20);
  ctrl->UpdateTracksFromHost();
  EXPECT_EQ(Times(track), (std::vector<int64_t>{kStart + 6 * kSecond, kStart + 8 * kSecond,
                                                 kStart + 10 * kSecond, kStart + 12 * kSecond}));

  // A recording that no longer holds the last time starts the track anew.
  host->ClearRecording(lon);
  host->ClearRecording(lat);
  Record(kStart + 100 * kSecond + 1, kSecond, 3);
  ctrl->UpdateTracksFromHost();
  EXPECT_EQ(Times(track), (std::vector<int64_t>{kStart + 100 * kSecond + 1, kStart + 102 * kSecond + 1}));
  EXPECT_EQ(track->GetTrackPointCount(), 2);
}

TEST_F(TracksTest, RebuildStartsAtTimeZeroAndRunsOnlyWhenTheRecordingChanged) {
  VGPSObject* car = AddCar();
  ASSERT_NE(car, nullptr);
  EXPECT_FALSE(ctrl->RebuildTracks()) << "no map window";
  UseMap();
  Record(kStart, kSecond / 2, 9);  // 10 s .. 14 s
  ASSERT_TRUE(ctrl->RebuildTracks());
  VGPSTrack* track = car->GetTrack();
  // The first sample carries time 0; the final sample, less than the
  // granularity after the one before, is read once the readers ran out.
  EXPECT_EQ(Times(track),
            (std::vector<int64_t>{0, kStart + kSecond / 2, kStart + 3 * kSecond / 2,
                                  kStart + 5 * kSecond / 2, kStart + 7 * kSecond / 2,
                                  kStart + 4 * kSecond}));
  EXPECT_EQ(track->GetLastPosition(), VGPSPosition(8000000.0, 50000000.0));

  // Unchanged: one sample read per reader, the track untouched.
  ctrl->RedrawTracks(nullptr);
  EXPECT_EQ(PointTimes(track).front(), kStart + 4 * kSecond) << "newest first";
  host->ClearCalls();
  EXPECT_FALSE(ctrl->RebuildTracks());
  EXPECT_EQ(host->CallCount("IHostSink::GetHistoryValue"), 2u);
  EXPECT_EQ(host->CallCount("IHostSink::StepHistory"), 0u);
  EXPECT_EQ(track->GetPositionCount(), 6);
  EXPECT_EQ(track->GetTrackPointCount(), 6);

  // A new source name (case counts) rebuilds.
  FakeSignal signal;
  ASSERT_TRUE(host->GetSignal(lon, &signal));
  signal.properties[0x30018] = "Run1";
  host->AddSignal(signal);
  EXPECT_TRUE(ctrl->RebuildTracks());
  EXPECT_STREQ(track->GetSource(), "Run1");
  EXPECT_FALSE(ctrl->RebuildTracks());
  signal.properties[0x30018] = "RUN1";
  host->AddSignal(signal);
  EXPECT_TRUE(ctrl->RebuildTracks());

  // A new first position rebuilds.
  host->AddSample(lon, static_cast<ULONGLONG>(kStart - kSecond), 7.5);
  host->AddSample(lat, static_cast<ULONGLONG>(kStart - kSecond), 49.5);
  EXPECT_TRUE(ctrl->RebuildTracks());
  EXPECT_EQ(track->GetLastPosition(), VGPSPosition(7500000.0, 49500000.0));
  EXPECT_EQ(Times(track), (std::vector<int64_t>{0, kStart, kStart + kSecond, kStart + 2 * kSecond,
                                                 kStart + 3 * kSecond, kStart + 4 * kSecond}));

  // A shorter recording: the rebuilt history holds only its samples, and
  // repeats of the newest position after the second one are not stored.
  host->ClearRecording(lon);
  host->ClearRecording(lat);
  host->AddSamples(lon, kStart, kSecond, {9.0, 9.0, 9.0, 9.5});
  host->AddSamples(lat, kStart, kSecond, {51.0, 51.0, 51.0, 51.0});
  EXPECT_TRUE(ctrl->RebuildTracks());
  EXPECT_EQ(Times(track), (std::vector<int64_t>{0, kStart + kSecond, kStart + 3 * kSecond}));
  EXPECT_EQ(track->GetPositions().GetTail(), VGPSPosition(9500000.0, 51000000.0));
  EXPECT_EQ(track->GetTrackPointCount(), 0) << "the old pixel track went with the rebuild";

  // No recording any more: the track is reset and emptied, once.
  host->ClearRecording(lon);
  host->ClearRecording(lat);
  EXPECT_TRUE(ctrl->RebuildTracks());
  EXPECT_EQ(track->GetPositionCount(), 0);
  EXPECT_STREQ(track->GetSource(), VGPSTrack::kNoTrackSource);
  EXPECT_FALSE(ctrl->RebuildTracks());
}

// x and y recorded at times of their own: the rebuild steps them as a pair
// (the one that ran ahead by more than 1 ms steps back) until y's recording
// ends before x's.
TEST_F(TracksTest, RebuildKeepsThePairTogetherOverSeparateSampleTimes) {
  VGPSObject* car = AddCar();
  ASSERT_NE(car, nullptr);
  UseMap();
  ctrl->GetTrackOptions().TrackGranularity = 250;
  const int64_t ms = kSecond / 1000;
  for (int k = 0; k <= 40; ++k) {
    host->AddSample(lon, static_cast<ULONGLONG>(kStart + k * 100 * ms), 8.0 + k / 1000.0);
    if (k <= 30 && k != 12)
      host->AddSample(lat, static_cast<ULONGLONG>(kStart + k * 100 * ms + 3 * ms), 50.0 + k / 1000.0);
  }
  ASSERT_TRUE(ctrl->RebuildTracks());
  const VGPSTrack* track = car->GetTrack();
  std::vector<int64_t> times;
  for (int64_t t : Times(track)) times.push_back(t == 0 ? 0 : (t - kStart) / ms);
  EXPECT_EQ(times, (std::vector<int64_t>{0, 100, 400, 700, 1000, 1300, 1600, 1900, 2200, 2500,
                                          2800, 3100, 3400, 3700, 4000}));
  // Sample k of x (and of y where y has it) in micro-degrees from the start;
  // y stays one sample behind, and at its last once it has ended.
  std::vector<std::pair<int, int>> positions;
  for (POSITION pos = track->GetPositions().GetHeadPosition(); pos;) {
    const VGPSPosition& p = track->GetPositions().GetNext(pos);
    positions.emplace_back(static_cast<int>(p.GetX()) - 8000000, static_cast<int>(p.GetY()) - 50000000);
  }
  EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{
                           {0, 0}, {999, 0}, {4000, 3000}, {7000, 6000}, {10000, 9000},
                           {13000, 11000}, {16000, 15000}, {19000, 18000}, {22000, 21000},
                           {25000, 24000}, {28000, 27000}, {31000, 30000}, {34000, 30000},
                           {37000, 30000}, {39999, 30000}}));
}

TEST_F(TracksTest, UnknownPositionsAreNeverAddedAndUnboundCoordinatesUseTheObject) {
  VGPSObject* car = AddCar("GPS_x=Lon", "GPS_y=4000");
  ASSERT_NE(car, nullptr);
  UseMap();
  ctrl->GetTrackOptions().TrackGranularity = 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> values = {8.0, nan, 1e300, 8.003, -std::numeric_limits<double>::infinity()};
  host->AddSamples(lon, kStart, kSecond, values);
  ASSERT_TRUE(ctrl->RebuildTracks());
  VGPSTrack* track = car->GetTrack();
  ASSERT_EQ(track->GetPositionCount(), 2);
  EXPECT_EQ(track->GetPositions().GetHead(), VGPSPosition(8000000.0, 4000.0));
  EXPECT_EQ(track->GetPositions().GetTail(), VGPSPosition(8003000.0, 4000.0));
  EXPECT_EQ(Times(track), (std::vector<int64_t>{0, kStart + 3 * kSecond}));
}

TEST_F(TracksTest, NegativeTrackSizeAndGranularityStayBounded) {
  VGPSObject* car = AddCar();
  ASSERT_NE(car, nullptr);
  ctrl->GetTrackOptions().TrackSize = -5;
  ctrl->GetTrackOptions().TrackGranularity = -1000;
  Record(kStart, kSecond, 6);
  ASSERT_EQ(telmira->OnMeasurementStart(), S_OK);
  ctrl->UpdateTracksFromHost();
  EXPECT_EQ(car->GetTrack()->GetPositionCount(), 0);
  EXPECT_EQ(car->GetTrack()->GetTimes().GetCount(), 0);
  EXPECT_EQ(car->GetTrack()->GetLastTime(), kStart + 5 * kSecond) << "every sample was taken";
  EXPECT_EQ(telmira->OnMeasurementStop(), S_OK);
}

struct ReaderFailure {
  const char* method;
  FailMode mode;
  int times;  // calls that fail, -1 every call
  bool measuring;
};
void PrintTo(const ReaderFailure& f, std::ostream* os) {
  *os << f.method << (f.mode == FailMode::WriteOutputs ? " writing outputs" : "") << " x"
      << f.times << (f.measuring ? " measuring" : " rebuilding");
}

class TracksReaderFailureTest : public TracksTest,
                                public testing::WithParamInterface<ReaderFailure> {};

TEST_P(TracksReaderFailureTest, FailedCallsLeaveNoOutputBehindAndCloseEveryReader) {
  const ReaderFailure& failure = GetParam();
  VGPSObject* car = AddCar();
  ASSERT_NE(car, nullptr);
  UseMap();
  Record(kStart, kSecond / 2, 12);
  if (failure.measuring) {
    ASSERT_EQ(telmira->OnMeasurementStart(), S_OK);
  }
  host->FailCall(failure.method, E_FAIL, failure.mode, 0, failure.times);
  if (failure.measuring)
    ctrl->UpdateTracksFromHost();
  else
    ctrl->RebuildTracks();
  VGPSTrack* track = car->GetTrack();
  EXPECT_FALSE(HoldsPoison(track));
  EXPECT_STRNE(track->GetSource(), "<output of a failed call>");
  EXPECT_EQ(track->GetPositionCount(), track->GetTimes().GetCount());
  EXPECT_EQ(host->OpenReaderCount(), 0u);
  EXPECT_TRUE(host->Problems().empty()) << testing::PrintToString(host->Problems());

  // Once the host answers again, the track is built in full.
  host->ClearFailures();
  if (failure.measuring) {
    ctrl->UpdateTracksFromHost();
    EXPECT_EQ(track->GetLastTime(), kStart + 4 * kSecond);
  } else {
    track->Reset();
    EXPECT_TRUE(ctrl->RebuildTracks());
    EXPECT_EQ(track->GetPositionCount(), 7);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Readers, TracksReaderFailureTest,
    testing::Values(ReaderFailure{"IHostSink::OpenHistory", FailMode::WriteOutputs, -1, false},
                    ReaderFailure{"IHostSink::OpenHistory", FailMode::WriteOutputs, 1, true},
                    ReaderFailure{"IHostSink::GetHistoryValue", FailMode::WriteOutputs, -1, false},
                    ReaderFailure{"IHostSink::GetHistoryValue", FailMode::WriteOutputs, 3, true},
                    ReaderFailure{"IHostSink::StepHistory", FailMode::WriteOutputs, -1, false},
                    ReaderFailure{"IHostSink::StepHistory", FailMode::WriteOutputs, 5, true},
                    ReaderFailure{"IHostSink::SeekHistory", FailMode::WriteOutputs, -1, true},
                    ReaderFailure{"IHostSink::SeekHistory", FailMode::Plain, 1, true},
                    ReaderFailure{"IHostSink8::GetSignalProperty", FailMode::WriteOutputs, -1,
                                  false}));

TEST_F(TracksTest, MeasurementStartClearsAndStopResetsTheTracks) {
  VGPSObject* car = AddCar();
  ASSERT_NE(car, nullptr);
  UseMap();
  ctrl->GetTrackOptions().TrackGranularity = 500;
  Record(kStart, kSecond, 4);
  ASSERT_TRUE(ctrl->RebuildTracks());
  ctrl->RedrawTracks(nullptr);
  ASSERT_GT(car->GetTrack()->GetTrackPointCount(), 0);
  ctrl->GetSecondCursorObject()->SetTime(77);

  ASSERT_EQ(telmira->OnMeasurementStart(), S_OK);
  EXPECT_EQ(car->GetTrack()->GetPositionCount(), 0);
  EXPECT_EQ(car->GetTrack()->GetTrackPointCount(), 0);
  EXPECT_EQ(car->GetTrack()->GetLastTime(), 0);
  EXPECT_EQ(ctrl->GetSecondCursorObject()->GetTime(), 0);
  EXPECT_FALSE(ctrl->RebuildTracks()) << "never while measuring";

  ctrl->UpdateTracksFromHost();
  ASSERT_EQ(car->GetTrack()->GetPositionCount(), 4);
  const int redraws = map.redraws;
  ASSERT_EQ(telmira->OnMeasurementStop(), S_OK);
  EXPECT_FALSE(ctrl->IsMeasurementRunning());
  EXPECT_EQ(map.redraws, redraws + 1);
  EXPECT_STREQ(car->GetTrack()->GetSource(), VGPSTrack::kNoTrackSource);
  EXPECT_EQ(car->GetTrack()->GetLastPosition(), VGPSPosition(-400.0, -400.0));
  // The next paint rebuilds from the whole recording.
  EXPECT_TRUE(ctrl->RebuildTracks());
  EXPECT_EQ(Times(car->GetTrack()).front(), 0);
}

TEST_F(TracksTest, NewDataReadsEveryObjectAndFollowsTheMaster) {
  VGPSObject* car = AddCar();
  ASSERT_NE(car, nullptr);
  host->SetValue(lon, 9.5);
  host->SetValue(lat, 48.25);
  EXPECT_EQ(telmira->OnNewData(static_cast<ULONGLONG>(kStart)), S_OK);
  EXPECT_EQ(car->GetLongitude(), 9500000);
  EXPECT_EQ(car->GetLatitude(), 48250000);
  EXPECT_EQ(car->GetTime(), kStart);

  UseMap();
  car->SetShown(true);
  host->SetValue(lon, 9.75);
  EXPECT_EQ(telmira->OnNewData(static_cast<ULONGLONG>(kStart + kSecond)), S_OK);
  EXPECT_EQ(map.moves, 1) << "auto-scroll to the shown master";
  EXPECT_EQ(telmira->OnNewData(static_cast<ULONGLONG>(kStart + 2 * kSecond)), S_OK);
  EXPECT_EQ(map.moves, 1) << "nothing changed";

  // A failing value read keeps the value.
  host->FailCall("IHostSink::GetSignalValue", E_FAIL, FailMode::WriteOutputs);
  EXPECT_EQ(telmira->OnNewData(static_cast<ULONGLONG>(kStart + 3 * kSecond)), S_OK);
  EXPECT_EQ(car->GetLongitude(), 9750000);
}

TEST_F(TracksTest, PaintingWithoutOverlayLeavesTheTracksAlone) {
  VGPSObject* car = AddCar();
  ASSERT_NE(car, nullptr);
  UseMap();
  Record(kStart, kSecond, 4);
  host->ClearCalls();
  ctrl->RefreshTracksAndOverlay();
  EXPECT_EQ(host->CallCount("IHostSink::OpenHistory"), 0u);
  EXPECT_EQ(car->GetTrack()->GetPositionCount(), 0);
}

}  // namespace
