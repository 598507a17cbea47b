// The kinds' tables of own parameters, their construction and copies, the
// TYPE-to-kind map and what single kinds add to the value update and to
// property access.
#include "figra/FigraKinds.h"

#include <algorithm>
#include <iterator>

#include "framework/VOleControl.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

// Fourth field of a table entry. Only the park control's four HISTORY_ parameters give it; the
// other entries leave it out and so take the field's default.
constexpr bool kNotOnUpdate = false;

// Takes both element counts from the array types, so a row added to a list is counted without
// further edits. loadOrder comes as a bare pointer with no count: an order list must name each
// entry index once, as many as there are entries. The table refers to the arrays, so they have to
// live as long as it does, which namespace-scope constants do.
template <size_t N, size_t D>
constexpr VKindTable MakeTable(const VKindEntry (&entries)[N], const VKindDisplay (&display)[D],
                               const int* loadOrder = nullptr) {
  return VKindTable{entries, static_cast<int>(N), loadOrder, display, static_cast<int>(D)};
}

// --- Flat ---
constexpr VKindEntry kFlatEntries[] = {
    {"SIZE", kKeyNumeric, "1"},
    {"SIZE_FIXED", kKeyNumeric, "0"},
    {"VERTICAL_LINE", kKeyNumeric, "0"},
    {"VERTICAL_LINE_CALCULATION", kKeyNumeric, "1"},
    {"HORIZONTAL_LINE", kKeyNumeric, "0"},
    {"HORIZONTAL_LINE_CALCULATION", kKeyNumeric, "1"},
    {"HORIZONTAL_VERTICAL_LINE_INTERPRETATION", kKeyNumeric, "0"},
    {"FillColor", kKeyNumeric, "-1"},
};
// Each number is an index into the entry list above, and the same number is the kind's Own
// constant in the header: Fill_Color has 7, the eighth entry, and kFillColor is 7. A parameter
// inserted in the middle shifts all three, so they have to be changed together.
constexpr VKindDisplay kFlatDisplay[] = {
    {"Size", 0},
    {"Size_Fixed", 1},
    {"Vertical_Line", 2},
    {"Vertical_Line_Calculation", 3},
    {"Horizontal_Line", 4},
    {"Horizontal_Line_Calculation", 5},
    {"Horizontal_Vertical_Line_Interpretation", 6},
    {"Fill_Color", 7},
};
constexpr VKindTable kFlatTable = MakeTable(kFlatEntries, kFlatDisplay);

// --- Bitmap: the file name is loaded first ---
constexpr VKindEntry kBitmapEntries[] = {
    {"Bitmap_Index", kKeyNumeric, "0"},
    {"Bitmap_Count", kKeyNumeric, "1"},
    {"DimWidth", kKeyNumeric, "0"},
    {"DimHeight", kKeyNumeric, "0"},
    {"Bitmap_File", kKeyTextParameter, ""},
};
// Index 4 is Bitmap_File; the other four follow in table order. The entry keeps its place at the
// end of the table, so its index still equals kBitmapFile.
constexpr int kBitmapLoadOrder[] = {4, 0, 1, 2, 3};
// The display order is independent of the table order, and the names differ from the INI keys:
// Bitmap_Width shows entry 2, whose key is DimWidth.
constexpr VKindDisplay kBitmapDisplay[] = {
    {"Bitmap_File", 4}, {"Bitmap_Index", 0}, {"Bitmap_Count", 1}, {"Bitmap_Width", 2},
    {"Bitmap_Height", 3},
};
constexpr VKindTable kBitmapTable = MakeTable(kBitmapEntries, kBitmapDisplay, kBitmapLoadOrder);

// --- Two points ---
constexpr VKindEntry kTwoPointsEntries[] = {
    {"X2", kKeyNumeric, "0"},        {"Y2", kKeyNumeric, "0"},        {"Z2", kKeyNumeric, "0"},
    {"X2_OFFSET", kKeyNumeric, "0"}, {"Y2_OFFSET", kKeyNumeric, "0"}, {"Z2_OFFSET", kKeyNumeric, "0"},
    {"XYZ2_INTERPRETATION", kKeyNumeric, "0"},
};
constexpr VKindDisplay kTwoPointsDisplay[] = {
    {"X2", 0},        {"Y2", 1},        {"Z2", 2}, {"X2_Offset", 3}, {"Y2_Offset", 4},
    {"Z2_Offset", 5}, {"XYZ2_Interpretation", 6},
};
constexpr VKindTable kTwoPointsTable = MakeTable(kTwoPointsEntries, kTwoPointsDisplay);

// --- Box of width, height and depth ---
constexpr VKindEntry kWhdEntries[] = {
    {"SIZE_X", kKeyNumeric, "1"}, {"SIZE_Y", kKeyNumeric, "1"}, {"SIZE_Z", kKeyNumeric, "1"}};
constexpr VKindDisplay kWhdDisplay[] = {{"Size_X", 0}, {"Size_Y", 1}, {"Size_Z", 2}};
constexpr VKindTable kWhdTable = MakeTable(kWhdEntries, kWhdDisplay);

// --- Curve ---
constexpr VKindEntry kCurveEntries[] = {
    {"RADIUS_DIVIDEND", kKeyNumeric, "1"},
    {"RADIUS_DIVISOR", kKeyNumeric, "1"},
    {"CURVE_INTERPRETATION", kKeyNumeric, "0"},
    {"CURVE_MAX_DISTANCE", kKeyNumeric, "200"},
};
constexpr VKindDisplay kCurveDisplay[] = {
    {"Radius_Dividend", 0}, {"Radius_Divisor", 1}, {"Curve_Interpretation", 2},
    {"Curve_Max_Distance", 3}};
constexpr VKindTable kCurveTable = MakeTable(kCurveEntries, kCurveDisplay);

// --- Park control: the history parameters are read by its history timer ---
constexpr VKindEntry kParkEntries[] = {
    {"SIZE_X", kKeyNumeric, "2"},
    {"SIZE_Y", kKeyNumeric, "4"},
    {"ANGLE", kKeyNumeric, "0"},
    {"CAR_OFFSET_Y", kKeyNumeric, "1.2"},
    {"SENSOR_OFFSET_X", kKeyNumeric, "1"},
    {"SENSOR_OFFSET_Y", kKeyNumeric, "2"},
    {"SENSOR_DISTANCE", kKeyNumeric, "0"},
    {"SENSOR_MAX_DISTANCE", kKeyNumeric, "4"},
    {"SENSOR_COLOR", kKeyNumeric, "16711680"},
    {"HISTORY_UPDATE", kKeyNumeric, "1000", kNotOnUpdate},
    {"HISTORY_COUNT", kKeyNumeric, "20", kNotOnUpdate},
    {"HISTORY_COLOR", kKeyNumeric, "14869218", kNotOnUpdate},
    {"HISTORY_VISIBLE", kKeyNumeric, "3", kNotOnUpdate},
    {"BITMAP_INDEX", kKeyNumeric, "0"},
    {"BITMAP_COUNT", kKeyNumeric, "1"},
    {"BITMAP_FILE", kKeyTextParameter, ""},
};
// Index 15, BITMAP_FILE, is moved ahead of 13 and 14, so the file name is loaded before the frame
// index and count. The first thirteen entries keep their table order. All sixteen indexes must
// stay present once each when an entry is added.
constexpr int kParkLoadOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 13, 14};
// The file name is again listed before the frame index and count, although its entry is the last
// one. Car_Offset shows the entry with the key CAR_OFFSET_Y.
constexpr VKindDisplay kParkDisplay[] = {
    {"Size_X", 0},          {"Size_Y", 1},          {"Angle", 2},
    {"Car_Offset", 3},      {"Sensor_Offset_X", 4}, {"Sensor_Offset_Y", 5},
    {"Sensor_Distance", 6}, {"Sensor_Max_Distance", 7}, {"Sensor_Color", 8},
    {"History_Update", 9},  {"History_Count", 10},  {"History_Color", 11},
    {"History_Visible", 12}, {"Bitmap_File", 15},   {"Bitmap_Index", 13},
    {"Bitmap_Count", 14},
};
constexpr VKindTable kParkTable = MakeTable(kParkEntries, kParkDisplay, kParkLoadOrder);

// --- Polynomials ---
constexpr VKindEntry kPolynomEntries[] = {
    {"A", kKeyNumeric, "0"},
    {"A2", kKeyNumeric, "1"},
    {"B", kKeyNumeric, "0"},
    {"B2", kKeyNumeric, "1"},
    {"C", kKeyNumeric, "0"},
    {"C2", kKeyNumeric, "1"},
    {"D", kKeyNumeric, "0"},
    {"D2", kKeyNumeric, "1"},
    {"MAX_DISTANCE", kKeyNumeric, "2000"},
    {"NUMBER_OF_POINTS", kKeyNumeric, "100"},
    {"Gaps1ofX", kKeyNumeric, "0"},
    {"Lines1ofX", kKeyNumeric, "0"},
    {"LinesLength", kKeyNumeric, "25"},
};
constexpr VKindDisplay kPolynomDisplay[] = {
    {"A", 0},  {"A2", 1},           {"B", 2},                {"B2", 3},
    {"C", 4},  {"C2", 5},           {"D", 6},                {"D2", 7},
    {"Max_Distance", 8}, {"Number_Of_Points", 9}, {"Gaps_1_of_x", 10}, {"Lines_1_of_x", 11},
    {"Lines length", 12},
};
constexpr VKindTable kPolynomTable = MakeTable(kPolynomEntries, kPolynomDisplay);

// Entries 0 to 7 match the plain polynomial's, but from 8 on the indexes part: Gaps1ofX is 10
// there and 11 here, because three range entries replace two. The Own constants of one class
// therefore must not be used on an object of the other.
constexpr VKindEntry kPolynomRangeEntries[] = {
    {"A", kKeyNumeric, "0"},
    {"A2", kKeyNumeric, "1"},
    {"B", kKeyNumeric, "0"},
    {"B2", kKeyNumeric, "1"},
    {"C", kKeyNumeric, "0"},
    {"C2", kKeyNumeric, "1"},
    {"D", kKeyNumeric, "0"},
    {"D2", kKeyNumeric, "1"},
    {"LowerRange", kKeyNumeric, "0"},
    {"UpperRange", kKeyNumeric, "0"},
    {"StepSize", kKeyNumeric, "1"},
    {"Gaps1ofX", kKeyNumeric, "0"},
    {"Lines1ofX", kKeyNumeric, "0"},
    {"LinesLength", kKeyNumeric, "25"},
};
// Upper before lower range, unlike the table.
constexpr VKindDisplay kPolynomRangeDisplay[] = {
    {"A", 0},  {"A2", 1}, {"B", 2},  {"B2", 3},  {"C", 4},  {"C2", 5},
    {"D", 6},  {"D2", 7}, {"Upper_Range", 9}, {"Lower_Range", 8}, {"StepSize", 10},
    {"Gaps_1_of_x", 11}, {"Lines_1_of_x", 12}, {"Lines length", 13},
};
constexpr VKindTable kPolynomRangeTable = MakeTable(kPolynomRangeEntries, kPolynomRangeDisplay);

// --- Arc ---
constexpr VKindEntry kArcEntries[] = {
    {"RADIUS_DIVIDEND", kKeyNumeric, "1"},
    {"RADIUS_DIVISOR", kKeyNumeric, "1"},
    {"START_ANGLE", kKeyNumeric, "-90"},
    {"SWEEP_ANGLE", kKeyNumeric, "180"},
    {"DRAW_CENTER_LINES", kKeyNumeric, "1"},
};
constexpr VKindDisplay kArcDisplay[] = {
    {"Radius_Dividend", 0}, {"Radius_Divisor", 1}, {"Start_Angle", 2}, {"Sweep_Angle", 3},
    {"Draw_Center_Lines", 4}};
constexpr VKindTable kArcTable = MakeTable(kArcEntries, kArcDisplay);

// --- Polyline: three arrays and the point count ---
constexpr VKindEntry kPolylineEntries[] = {
    {"XArray", kKeyArray, "0"},
    {"YArray", kKeyArray, "0"},
    {"ZArray", kKeyArray, "0"},
    {"NUMBER_OF_POINTS", kKeyNumeric, "100"},
};
// The first three indexes are array parameters, which GetArray casts to VParameterDoubles; index 3
// is a single number, which UpdateValues casts to VParameterDouble. The casts are unchecked, so
// the entry order and key kinds have to stay in step with them.
constexpr VKindDisplay kPolylineDisplay[] = {
    {"X_Array", 0}, {"Y_Array", 1}, {"Z_Array", 2}, {"Number_Of_Points", 3}};
constexpr VKindTable kPolylineTable = MakeTable(kPolylineEntries, kPolylineDisplay);

// --- Ellipse and rectangle ---
constexpr VKindEntry kBoxEntries[] = {
    {"DimWidth", kKeyNumeric, "0"}, {"DimHeight", kKeyNumeric, "0"}, {"FillColor", kKeyNumeric, "-1"}};
// Ellipse and rectangle share one entry list and differ only in their display names. A changed key
// or default in kBoxEntries affects both kinds.
constexpr VKindDisplay kEllipseDisplay[] = {
    {"BoundingRect_Width", 0}, {"BoundingRect_Height", 1}, {"Fill_Color", 2}};
constexpr VKindDisplay kRectangleDisplay[] = {
    {"Rectangle_Width", 0}, {"Rectangle_Height", 1}, {"Fill_Color", 2}};
constexpr VKindTable kEllipseTable = MakeTable(kBoxEntries, kEllipseDisplay);
constexpr VKindTable kRectangleTable = MakeTable(kBoxEntries, kRectangleDisplay);

bool TypeIn(VFigraType type, std::initializer_list<VFigraType> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

// ---------------------------------------------------------------------------
// TYPE map

bool HasOwnClass(VFigraType type) { return (type >= 1 && type <= 39) || type == 3840; }

// The object is made with new and not kept here, so the caller takes it over. The type is passed
// on because one class serves several numbers: 14 and 27 both give a VFigraObject3DWHD. The
// numbers handled here are exactly those HasOwnClass accepts, and a new TYPE has to be added to
// both.
VFigraObject* CreateFigraObject(VFigraType type, VOleControl* host, IObjectsController* controller,
                                int index, const CString& key) {
  if ((type >= 1 && type <= 8) || (type >= 20 && type <= 23) || type == 3840) {
    return new VFigraObjectFlat(host, controller, type, index, key);
  }
  if (TypeIn(type, {9, 10, 24})) return new VFigraObjectBitmap(host, controller, type, index, key);
  if (TypeIn(type, {11, 12, 13, 25, 26})) {
    return new VFigraObject3D2Points(host, controller, type, index, key);
  }
  if (TypeIn(type, {14, 27})) return new VFigraObject3DWHD(host, controller, type, index, key);
  if (TypeIn(type, {15, 28})) return new VFigraObject3DCurve(host, controller, type, index, key);
  if (TypeIn(type, {16, 29})) return new VFigraObject3DParkControl(host, controller, type, index, key);
  if (TypeIn(type, {17, 30})) return new VFigraObject3DPolynom(host, controller, type, index, key);
  if (TypeIn(type, {18, 31})) return new VFigraObject3DArc(host, controller, type, index, key);
  if (TypeIn(type, {19, 32})) return new VFigraObject3DPolyline(host, controller, type, index, key);
  if (TypeIn(type, {33, 34, 35})) return new VFigraObjectEllipse(host, controller, type, index, key);
  if (TypeIn(type, {36, 37, 38})) return new VFigraObjectRectangle(host, controller, type, index, key);
  if (type == 39) return new VFigraObject3DPolynomWithRange(host, controller, type, index, key);
  // Reached for numbers such as 0 or 40; the caller has to expect null.
  return nullptr;
}

// ---------------------------------------------------------------------------
// Construction, copies and marking

#define NAVREL_FIGRA_KIND(Class, table)                                                        \
  Class::Class(VOleControl* hostControl, IObjectsController* controller, VFigraType type,     \
               int index, const CString& key)                                                 \
      : VFigraObject(hostControl, controller, type, index, key, &(table)) {}                  \
  Class::~Class() = default;                                                                  \
  VFigraObject* Class::Clone() { return CloneAs<Class>(); }

// Each line pairs a class with its table. The compiler accepts any pairing, but the class's Own
// constants are used as indexes into that table, so a wrong pair would make them select other
// parameters. The object gets only the table's address. Clone names the concrete class, so a copy
// made through a base pointer keeps its kind.
NAVREL_FIGRA_KIND(VFigraObjectFlat, kFlatTable)
NAVREL_FIGRA_KIND(VFigraObjectBitmap, kBitmapTable)
NAVREL_FIGRA_KIND(VFigraObject3D2Points, kTwoPointsTable)
NAVREL_FIGRA_KIND(VFigraObject3DWHD, kWhdTable)
NAVREL_FIGRA_KIND(VFigraObject3DCurve, kCurveTable)
NAVREL_FIGRA_KIND(VFigraObject3DParkControl, kParkTable)
NAVREL_FIGRA_KIND(VFigraObject3DPolynom, kPolynomTable)
NAVREL_FIGRA_KIND(VFigraObject3DArc, kArcTable)
NAVREL_FIGRA_KIND(VFigraObject3DPolyline, kPolylineTable)
NAVREL_FIGRA_KIND(VFigraObjectEllipse, kEllipseTable)
NAVREL_FIGRA_KIND(VFigraObjectRectangle, kRectangleTable)
NAVREL_FIGRA_KIND(VFigraObject3DPolynomWithRange, kPolynomRangeTable)
#undef NAVREL_FIGRA_KIND

bool VFigraObjectFlat::CanBeMarked() const { return true; }
// Five of the twelve kinds answer true here; the other seven do not override the method and keep
// the base's answer.
bool VFigraObjectBitmap::CanBeMarked() const { return true; }
bool VFigraObject3D2Points::CanBeMarked() const { return true; }
bool VFigraObjectEllipse::CanBeMarked() const { return true; }
bool VFigraObjectRectangle::CanBeMarked() const { return true; }

// ---------------------------------------------------------------------------
// Derived values of single kinds

VPoint3D VFigraObject3D2Points::GetPosition2() const {
  // The unchecked cast relies on all seven entries of the two-point table being numeric.
  const auto& own = [this](int i) -> const VParameterDouble& {
    return static_cast<const VParameterDouble&>(GetOwn(i));
  };
  return ComputePoint(own(kX2), own(kY2), own(kZ2), own(kX2Offset), own(kY2Offset), own(kZ2Offset),
                      own(kXYZ2Interpretation), true);
}

// The values are passed on as they are, without a lower limit or a change of sign. With the
// defaults the size is (1, 1, 1).
VPoint3D VFigraObject3DWHD::GetSize() const {
  return VPoint3D(GetOwnValue(kSizeX), GetOwnValue(kSizeY), GetOwnValue(kSizeZ));
}

// Refreshes the common values, then the point count, then the arrays; the count has to come first
// because it limits how many elements are read. A failed read does not end the update, it only
// makes the result true.
bool VFigraObject3DPolyline::UpdateValues() {
  IHostSink* sink = GetHostControl() ? GetHostControl()->GetSink() : nullptr;
  IHostSink2* sink2 = GetHostControl() ? GetHostControl()->GetSink2() : nullptr;
  bool failed = UpdateCommonValues(sink, sink2);
  auto& points = static_cast<VParameterDouble&>(GetOwn(kNumberOfPoints));
  if (!points.ReadSignalValue(sink)) failed = true;
  // Fractions are cut off, so 99.9 gives 99. A value that is not a number or is out of range
  // becomes INT32_MIN, which is negative and therefore handled like any negative count below.
  int64_t n = Base::TruncToInt32(points.GetValue());
  const int counts[3] = {GetArray(kXArray).GetCount(), GetArray(kYArray).GetCount(),
                         GetArray(kZArray).GetCount()};
  // A negative count means as many points as the longest array has. With counts 50, 1 and 30 and a
  // value of -1, n starts at 50 and the loop below lowers it to 30.
  if (n < 0) n = *std::max_element(std::begin(counts), std::end(counts));
  for (const int count : counts) {
    // With the default of 100 and counts 50, 1 and 30, n goes to 50, stays there for the single
    // element and ends at 30. If no array has more than one element, it stays 100.
    if (count > 1 && count < n) n = count;
  }
  // An array of 0 or 1 element does not limit the count; the count never
  // asks for more points than an array may hold.
  m_pointCount = static_cast<int32_t>(std::min<int64_t>(n, kMaxArrayElements));
  // Without points the arrays are neither cleared nor read, so they may still hold the values of
  // an earlier update. GetPointCount has to be looked at before they are used.
  if (m_pointCount < 1) return failed;
  for (const int which : {kXArray, kYArray, kZArray}) {
    VParameterDoubles& array = GetArray(which);
    if (!array.IsValid()) continue;
    array.ClearValues();
    // An array may be shorter than the point count: for 30 points a one-element array is read
    // once, while one of 50 elements is read only up to the thirtieth.
    const int reads = std::min(m_pointCount, array.GetCount());
    for (int i = 0; i < reads; ++i) {
      // The loop goes on after a failure, so one bad element does not keep the later ones from
      // being refreshed.
      if (!array.ReadSignalValueAt(sink, i)) failed = true;
    }
  }
  return failed;
}

// ---------------------------------------------------------------------------
// Pictures of the bitmap and the park control

void VFigraObjectBitmap::ConnectSignals(CString& errorText) {
  // The base connects first and the picture follows. The reload does not depend on errorText, and
  // it happens on every call, even when the file name is unchanged.
  VFigraObject::ConnectSignals(errorText);
  ReloadImage();
}

void VFigraObjectBitmap::SetPropertyFromText(int index, const CString& text) {
  VFigraObject::SetPropertyFromText(index, text);
  // OwnAt turns the property index into an index of the kind's own table, so that only a change of
  // the file name costs a reload. The base call reports no result here, so the reload follows in
  // any case.
  if (OwnAt(index) == kBitmapFile) ReloadImage();
}

bool VFigraObjectBitmap::SetPropertyText(int index, const CString& text) {
  const bool done = VFigraObject::SetPropertyText(index, text);
  // A text that the base refuses leaves the picture and the load count as they were.
  if (done && OwnAt(index) == kBitmapFile) ReloadImage();
  return done;
}

bool VFigraObjectBitmap::SetPropertyConfig(int index, const CString& config, bool deferBinding,
                                           CString& errorText) {
  const bool done = VFigraObject::SetPropertyConfig(index, config, deferBinding, errorText);
  // The reload is immediate even when deferBinding is set.
  if (done && OwnAt(index) == kBitmapFile) ReloadImage();
  return done;
}

// The cast is unchecked, so the other object must be a bitmap object too. Of this class's own
// members only the folder is taken over; the picture and the load count are not copied here.
void VFigraObjectBitmap::Assign(const VFigraObject& other) {
  VFigraObject::Assign(other);
  m_imageFolder = static_cast<const VFigraObjectBitmap&>(other).m_imageFolder;
}

void VFigraObjectBitmap::ReloadImage() {
  // Counted before the load, so the number tells of attempts, whether or not a picture was found.
  ++m_imageLoads;
  LoadImage();
}

void VFigraObject3DParkControl::ConnectSignals(CString& errorText) {
  VFigraObject::ConnectSignals(errorText);
  ReloadImage();
}

// The other object must be a park control. Besides the folder the copy takes the sampling state,
// so a sample that was due stays due and the interval goes on from the same last time. The
// picture, its load count and a tick source set on the other object are not taken over here.
void VFigraObject3DParkControl::Assign(const VFigraObject& other) {
  VFigraObject::Assign(other);
  const auto& source = static_cast<const VFigraObject3DParkControl&>(other);
  m_imageFolder = source.m_imageFolder;
  m_lastSampleTime = source.m_lastSampleTime;
  m_sampleDue = source.m_sampleDue;
  m_rememberedLive = source.m_rememberedLive;
}

void VFigraObject3DParkControl::ReloadImage() {
  ++m_imageLoads;
  LoadImage();
}

}  // namespace Figra
