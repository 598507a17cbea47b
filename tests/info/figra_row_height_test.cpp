// The height of a graphic object's info row over a real object: one line
// per custom parameter, counted once and kept while values change, and
// counted again when the object's custom parameters are made anew.
#include <gtest/gtest.h>

#include <memory>

#include "figra/FigraKinds.h"
#include "figra/FigraObject.h"
#include "figra/IniFile.h"
#include "info/LegendObject.h"
#include "platform/Handles.h"

namespace {

// Counts how often the row asks its object for the values.
class CountingRow : public VFigraInfoObject {
 public:
  CountingRow(const VInfoRowResources& resources, Figra::VFigraObject* object)
      : VFigraInfoObject(nullptr, nullptr, resources, object) {}
  int fetches = 0;

 protected:
  void GetParameterValues(Figra::VStringPairList& values) override {
    ++fetches;
    VFigraInfoObject::GetParameterValues(values);
  }
};

class FigraRowHeightTest : public testing::Test {
 protected:
  void SetUp() override {
    font.Reset(CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg"));
    resources.normalFont = font.Get();
    object.reset(Figra::CreateFigraObject(2, nullptr, nullptr, 1, "File.1/Object.0"));
    ASSERT_NE(object, nullptr);
    Reload(2);
  }
  // The object read again with that many custom parameters.
  void Reload(int customCount) {
    VIniFile ini;
    ini.SetInt("FIGRA_OBJECT_1", "TYPE", 2);
    ini.SetInt("FIGRA_OBJECT_1", "NumberOfCustomProperties", customCount);
    object->LoadFromIni(ini, "FIGRA_OBJECT_1");
  }
  int LineHeight(HDC dc) const {
    Base::SelectObjectScope select(dc, font.Get());
    SIZE size{};
    GetTextExtentPoint32A(dc, "DummyText", 9, &size);
    return size.cy;
  }

  Base::UniqueFont font;
  VInfoRowResources resources;
  std::unique_ptr<Figra::VFigraObject> object;
};

TEST_F(FigraRowHeightTest, TheHeightFollowsTheCustomParametersWithoutAskingOnEveryQuery) {
  Base::WindowDC dc(nullptr);
  const int cy = LineHeight(dc);
  ASSERT_GT(cy, 0);
  CountingRow row(resources, object.get());
  for (int query = 0; query < 5; ++query) EXPECT_EQ(row.GetHeight(dc), 37 + 2 * cy);
  EXPECT_EQ(row.fetches, 1);

  // A changed value and name: the same lines, nothing asked again.
  ASSERT_TRUE(object->SetCustomProperty(Figra::VFigraObject::kPropFirstCustom, 12.5, 2.0, 1.0, "speed"));
  Figra::VStringPairList values;
  object->GetCustomParameterValues(values);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].first, "speed");
  EXPECT_EQ(row.GetHeight(dc), 37 + 2 * cy);
  EXPECT_EQ(row.fetches, 1);

  // Read again with three, then none: the height follows at once.
  Reload(3);
  EXPECT_EQ(row.GetHeight(dc), 37 + 3 * cy);
  Reload(0);
  EXPECT_EQ(row.GetHeight(dc), 37);
  // Another object's list made anew: asked once more, same answer.
  const int before = row.fetches;
  std::unique_ptr<Figra::VFigraObject> other(object->Clone());
  EXPECT_EQ(row.GetHeight(dc), 37);
  EXPECT_EQ(row.fetches, before + 1);
}

}  // namespace
