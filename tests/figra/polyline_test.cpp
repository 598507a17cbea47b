// Polylines through array signals: the points and the count as the arrays
// give them, each point transformed once; the chain in the pick picture at
// two scales and turned, cut at the view's edge; the position moves only the
// label; the TYPE pair; the gate asked for both ends of every segment; a
// count gone stale; counts and arrays far too large, and values that are not
// numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figra/FigraKinds.h"
#include "shapes_render_fixture.h"

namespace {

using namespace Figra;
using namespace FigraTest;

class PolylineTest : public ShapesRenderTest {
 protected:
  VFigraObject3DPolyline* Polyline(std::vector<std::string> keys, VFigraType type = 19) {
    return Blue<VFigraObject3DPolyline>(type, std::move(keys));
  }
  // Each segment drawn, as its two world points.
  std::vector<std::string> Segments() const {
    std::vector<std::string> segments;
    for (const RecordedCall& call : dc.Of("DrawSegments3D")) {
      const auto point = [&](size_t i) {
        return Text(call.Arg(i)) + "," + Text(call.Arg(i + 1)) + "," + Text(call.Arg(i + 2));
      };
      for (size_t i = 0; i + 6 <= call.args.size() - 2; i += 6) {
        segments.push_back(point(i) + " " + point(i + 3));
      }
    }
    return segments;
  }
};

TEST_F(PolylineTest, PointsAndCountAsTheArraysGiveThem) {
  const struct {
    std::vector<std::string> keys;
    std::vector<std::string> segments;
  } cases[] = {
      // A single value holds for every point, an empty array gives 0.
      {{"XArray=0;10;20;30", "YArray=5", "ZArray=", "NUMBER_OF_POINTS=100"},
       {"0,5,0 10,5,0", "10,5,0 20,5,0", "20,5,0 30,5,0"}},
      {{"XArray=0;10;20;30", "YArray=5", "ZArray=", "NUMBER_OF_POINTS=2"}, {"0,5,0 10,5,0"}},
      // -1 takes the longest array (7), lowered to 3 by XArray.
      {{"XArray=1;2;3", "YArray=1;2;3;4;5;6;7", "ZArray=9", "NUMBER_OF_POINTS=-1"},
       {"1,1,9 2,2,9", "2,2,9 3,3,9"}},
      {{"XArray=1;2;3", "YArray=4;5;6", "NUMBER_OF_POINTS=2.9"}, {"1,4,0 2,5,0"}},
      // Four segments of no length at one point.
      {{"XArray=7", "YArray=8", "ZArray=9", "NUMBER_OF_POINTS=5"},
       {"7,8,9 7,8,9", "7,8,9 7,8,9", "7,8,9 7,8,9", "7,8,9 7,8,9"}},
      {{"XArray=1;2;3", "XArray_ConversionRules=10;5", "YArray=0", "NUMBER_OF_POINTS=-1"},
       {"15,0,0 25,0,0", "25,0,0 35,0,0"}},
      // Fewer than two points: no segment.
      {{"XArray=1;2;3", "NUMBER_OF_POINTS=1"}, {}},
      {{"XArray=1;2;3", "NUMBER_OF_POINTS=0"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys[0] + " " + c.keys.back());
    controller.textQuestions.clear();
    VFigraObject* object = Polyline(c.keys);
    ClearPictures();
    Draw(object);
    EXPECT_EQ(Segments(), c.segments);
    EXPECT_EQ(controller.textQuestions.size(), 2 * c.segments.size()) << "both ends, always";
    EXPECT_EQ(AskedWorldPoints().size(), c.segments.size() + 1) << "each point once";
  }
}

TEST_F(PolylineTest, TheChainAtTwoScalesAndTurned) {
  // (0, 0) to (40, 0) to (40, 40).
  const std::vector<std::string> chain = {"XArray=0;40;40", "YArray=0;0;40", "NUMBER_OF_POINTS=-1"};
  const struct {
    double scale;
    const char* angle;
    PixelBox box;
    std::vector<Probe> probes;
  } cases[] = {
      {1, "RotationAngle=0", {100, 60, 141, 101},
       {{120, 100, true}, {140, 80, true}, {120, 80, false}, {120, 101, false}, {141, 80, false}}},
      // Cut at the view's edge.
      {4, "RotationAngle=0", {100, 100, 200, 101}, {{199, 100, true}, {150, 99, false}}},
      // Turned about the position (here the chain's first point).
      {1, "RotationAngle=90", {100, 100, 141, 141},
       {{100, 120, true}, {120, 140, true}, {120, 120, false}, {99, 120, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + " " + c.angle);
    transformation.scale = c.scale;
    std::vector<std::string> keys = chain;
    keys.push_back(c.angle);
    VFigraObject* object = Polyline(keys);
    ClearPictures();
    Draw(object);
    EXPECT_TRUE(NearBox(PickBox(0), c.box));
    ExpectProbes(c.probes);
  }
}

TEST_F(PolylineTest, ThePositionMovesOnlyTheLabelAndThePairDrawsAlike) {
  const std::vector<std::string> chain = {"XArray=0;40;40", "YArray=0;0;40", "NUMBER_OF_POINTS=-1"};
  const auto with = [&](std::vector<std::string> more, VFigraType type = 19) {
    std::vector<std::string> keys = chain;
    keys.insert(keys.end(), more.begin(), more.end());
    return Polyline(keys, type);
  };
  EXPECT_TRUE(Drawn(with({"X1=30", "Y1=20"})) == Drawn(with({"X1=0", "Y1=0"})));
  EXPECT_TRUE(Drawn(with({"RotationAngle=30"}, 32)) == Drawn(with({"RotationAngle=30"}, 19)));

  Drawn(with({"X1=30", "Y1=20", "VALUE=4"}));
  ASSERT_EQ(dc.Count("DrawTextBox3D"), 1u);
  EXPECT_EQ(dc.Of("DrawTextBox3D")[0].args, (std::vector<double>{30, 20, 0, 0, 0, 0}));
  // Another TYPE of the class draws nothing, not even its label.
  auto* other = new VFigraObject3DPolyline(control, &controller, 40, 1, "File.1/Object.0");
  Adopt(other);
  Draw(other);
  EXPECT_TRUE(dc.DrawNames().empty());
}

TEST_F(PolylineTest, TheGateIsAskedForBothEndsOfEverySegment) {
  controller.hides = [](LONG, double y) { return y > 15; };
  VFigraObject* object =
      Polyline({"XArray=0;10;20;30", "YArray=0;10;20;30", "NUMBER_OF_POINTS=-1", "VALUE=1"});
  Draw(object);
  std::vector<double> asked;
  for (const auto& q : controller.textQuestions) asked.push_back(q.worldY);
  // Three segments, then the label at the position (y 0).
  EXPECT_EQ(asked, (std::vector<double>{0, 10, 10, 20, 20, 30, 0}));
  EXPECT_EQ(Segments(), std::vector<std::string>{"0,0,0 10,10,0"});
  controller.hides = nullptr;
}

TEST_F(PolylineTest, ACountGoneStaleDoesNotReachPastTheArrays) {
  auto* object = Polyline({"XArray=0;10;20;30", "YArray=0", "NUMBER_OF_POINTS=-1"});
  Draw(object);
  ASSERT_EQ(object->GetPointCount(), 4);
  // The host shortens the array and draws with the values it says are
  // current: the count of the last update no longer holds.
  ASSERT_TRUE(object->SetPropertyArray(object->GetFirstOwnIndex() + VFigraObject3DPolyline::kXArray,
                                       "5;6"));
  context.valuesUpdated = true;
  ClearPictures();
  Draw(object);
  EXPECT_EQ(Segments(), std::vector<std::string>{"5,0,0 6,0,0"});
}

TEST_F(PolylineTest, CountsAndArraysFarTooLargeAndValuesThatAreNotNumbers) {
  // Two billion points over arrays of one value: held to the largest array
  // the model keeps, every segment without length. A trillion is beyond 32
  // bits, which the truncation rule makes negative: the longest array's.
  const struct {
    const char* count;
    int32_t points;
  } counts[] = {{"NUMBER_OF_POINTS=2000000000", kMaxArrayElements}, {"NUMBER_OF_POINTS=1e12", 1}};
  VFigraObject3DPolyline* object = nullptr;
  for (const auto& c : counts) {
    object = Polyline({"XArray=1", "YArray=2", c.count});
    ClearPictures();
    Draw(object);
    EXPECT_EQ(object->GetPointCount(), c.points);
    EXPECT_EQ(PickCount(0), 0);
  }

  // A million elements, as a constant.
  std::string million = "XArray=";
  for (int i = 0; i < 1000000; ++i) million += i ? ";0" : "0";
  object = Polyline({million, "YArray=0", "NUMBER_OF_POINTS=-1"});
  ClearPictures();
  Draw(object);
  EXPECT_EQ(object->GetArray(VFigraObject3DPolyline::kXArray).GetCount(), kMaxArrayElements);
  EXPECT_EQ(object->GetPointCount(), kMaxArrayElements);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double value : {nan, inf, -inf, 1e300, -1e12}) {
    SCOPED_TRACE(value);
    object = Polyline({"XArray=0;40;80", "YArray=0;0;0", "NUMBER_OF_POINTS=-1"});
    object->GetArray(VFigraObject3DPolyline::kXArray).SetRawValueAt(2, value);
    ClearPictures();
    Draw(object);  // returns, whatever it shows
    EXPECT_EQ(PickAt(120, 100), 0) << "the first segment is drawn";
  }
}

}  // namespace
