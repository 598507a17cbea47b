// Signal sources and "FIGRA_SOURCE:" references: loading and saving a
// source, its source text and path, the expansion of references into the
// host's form, the update of sources from the host's bindings, and
// parameters that outlive their source.
#include <gtest/gtest.h>

#include "figra/Source.h"
#include "figra_fixture.h"

namespace {

using Figra::VParameterDouble;
using Figra::VSource;
using FigraTest::FigraHostTest;
using FigraTest::Lines;

// Each offset is stored raw and scaled by its rules "factor;addend" when read as a physical value.
// The three offsets here cover absent rules, rules without a semicolon and complete rules.
TEST(SignalSource, LoadReadsOffsetsFlagsAndRules) {
  VIniFile ini;
  ini.SetString("S", "NAME", "GPS");
  ini.SetString("S", "COMMENT", "front");
  ini.SetString("S", "SOURCE", "FILE:\"C:\\data\\run.dat\"");
  // Neither 0 nor 1, so the flag must count a value such as 2 as set too.
  ini.SetString("S", "SwapX1Y1", "2");
  // The fraction is cut off, not rounded: 5.9 has to give 5.
  ini.SetString("S", "XYZ2_Interpretation", "5.9");
  ini.SetString("S", "X1_Offset", "1e-4");
  ini.SetString("S", "Y1_Offset", "3");
  ini.SetString("S", "Y1_Offset_ConversionRules", "2");
  ini.SetString("S", "Z2_Offset", "3");
  // Factor 2 and addend 1 turn the offset 3 into 3 * 2 + 1 = 7.
  ini.SetString("S", "Z2_Offset_ConversionRules", "2;1");
  VSource source("C:\\data");
  source.Load(ini, "S");
  EXPECT_EQ(source.GetName(), "GPS");
  EXPECT_EQ(source.GetComment(), "front");
  EXPECT_EQ(source.GetBarePath(), "C:\\data\\run.dat");
  EXPECT_TRUE(source.GetSwapX1Y1());
  EXPECT_FALSE(source.GetSwapX2Y2());
  EXPECT_EQ(source.GetXYZ1Interpretation(), 0);
  EXPECT_EQ(source.GetXYZ2Interpretation(), 5);
  EXPECT_DOUBLE_EQ(source.GetX1().GetPhysValue(), 1e-4) << "missing rules are 1;0";
  EXPECT_DOUBLE_EQ(source.GetY1().GetPhysValue(), 0.0) << "rules without ';' are 0;0";
  EXPECT_DOUBLE_EQ(source.GetZ2().GetPhysValue(), 7.0);

  // The source text is the last of three pairs and keeps its prefix and quotes, unlike the bare
  // path above.
  CStringArray keys, values;
  source.GetProperties(keys, values);
  ASSERT_EQ(keys.GetSize(), 3);
  EXPECT_EQ(keys[2], "Source");
  EXPECT_EQ(values[2], "FILE:\"C:\\data\\run.dat\"");

  // A section that does not exist must leave both texts empty; the base directory given to the
  // constructor does not show up as a path.
  VSource empty("C:\\data");
  empty.Load(ini, "Missing");
  EXPECT_TRUE(empty.GetSource().IsEmpty());
  EXPECT_TRUE(empty.GetBarePath().IsEmpty());
}

// ParseSource keeps the text as given, while the bare path loses the prefix and the quotes. Text
// without a prefix is its own bare path, and a quote that is never closed still yields what
// follows it.
TEST(SignalSource, SourceTextsAndPaths) {
  const struct {
    const char* text;
    const char* bare;
  } parsed[] = {{"FILE:\"C:\\data\\a.dat\"", "C:\\data\\a.dat"},
                {"DEVICE:CAN1", "CAN1"},
                {"plain", "plain"},
                {"", ""},
                {"FILE:\"open", "open"}};
  VSource source("C:\\data");
  for (const auto& p : parsed) {
    source.ParseSource(p.text);
    EXPECT_EQ(source.GetSource(), p.text);
    EXPECT_EQ(source.GetBarePath(), p.bare) << p.text;
  }
  // The base directory is matched without regard to case and cut off, so the stored path is
  // relative to it.
  source.SetSourcePath("c:\\DATA\\img\\a.bmp", false);
  EXPECT_EQ(source.GetSource(), "FILE:\"img\\a.bmp\"");
  EXPECT_EQ(source.GetBarePath(), "img\\a.bmp");
  // This path begins with the same characters as the base directory but lies in another folder.
  // The match has to end at a backslash, or the rest would become "base\a.bmp".
  source.SetSourcePath("C:\\database\\a.bmp", false);
  EXPECT_EQ(source.GetSource(), "FILE:\"C:\\database\\a.bmp\"");
  // With true the name becomes a device: no quotes, and no shortening against the base directory.
  source.SetSourcePath("CAN1", true);
  EXPECT_EQ(source.GetSource(), "DEVICE:CAN1");

  // The section already holds a key that Save does not write here, which shows that saving adds to
  // a section without clearing it first.
  VIniFile ini;
  ini.SetString("S", "X1_Offset", "5");
  source.SetName("n");
  source.Save(ini, "S");
  CStringArray keys;
  EXPECT_EQ(ini.GetKeyNames("S", &keys), 4) << "NAME, COMMENT, SOURCE written, X1_Offset kept";
  EXPECT_EQ(ini.GetString("S", "SOURCE", ""), "DEVICE:CAN1");
}

// Names match without regard to case and the earliest entry wins, so "second" is never chosen. A
// device turns "Msg:Lat" into "$Lat$Msg"; a file turns "$G$Speed:2" into "Speed:G:2", dropping
// anything before the first "$" and keeping the tail. A lone signal name is just appended. An
// unknown name or a reference without a signal part comes back unexpanded, less its leading
// blanks, and sets no source.
TEST(SourceReference, ReferencesAreExpandedThroughTheFirstSourceOfTheirName) {
  Figra::VSourceArray sources;
  VSource device("C:\\data"), file("C:\\data"), second("C:\\data"), bare("C:\\data");
  device.SetName("GPS");
  device.ParseSource("DEVICE:Dev1");
  file.SetName("Log");
  file.ParseSource("FILE:\"C:\\r.dat\"");
  second.SetName("gps");
  second.ParseSource("DEVICE:Other");
  bare.SetName("Bare");
  for (VSource* s : {&device, &file, &second, &bare}) sources.Add(s);
  const struct {
    const char* config;
    const char* expanded;
    const VSource* source;
  } cases[] = {
      {"  FIGRA_SOURCE:gps:Msg:Lat", "DEVICE:Dev1:$Lat$Msg", &device},
      {"FIGRA_SOURCE:GPS:Lat", "DEVICE:Dev1:Lat", &device},
      {"FIGRA_SOURCE:gps:$Lat$Msg", "DEVICE:Dev1:$Lat$Msg", &device},
      {"FIGRA_SOURCE:log:$G$Speed:2", "FILE:\"C:\\r.dat\":Speed:G:2", &file},
      {"FIGRA_SOURCE:log:x$G$Speed", "FILE:\"C:\\r.dat\":Speed:G", &file},
      {"FIGRA_SOURCE:Log:Lat", "FILE:\"C:\\r.dat\":Lat", &file},
      {"FIGRA_SOURCE:Bare:Lat", ":Lat", &bare},
      {" FIGRA_SOURCE:none:Lat", "FIGRA_SOURCE:none:Lat", nullptr},
      {"\tFIGRA_SOURCE:gps", "FIGRA_SOURCE:gps", nullptr},
      {"DEVICE:x", "DEVICE:x", nullptr},
      {"12", "12", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    // A new parameter for each case, so a source set by an earlier case cannot pass for this one's
    // result.
    VParameterDouble parameter("X1", "k");
    parameter.SetConfigString(c.config);
    EXPECT_EQ(Figra::ResolveSourceReference(&sources, &parameter), c.expanded);
    EXPECT_EQ(parameter.GetSource(), c.source);
    EXPECT_EQ(parameter.GetConfigString(), c.config) << "the config string stays";
  }
  EXPECT_EQ(Figra::ResolveSourceReference(&sources, nullptr), "");
}

class SourceBindingTest : public FigraHostTest {};

TEST_F(SourceBindingTest, SourcesTakeTheDeviceOrFileOfTheirBindings) {
  VSource* first = controller.AddSource("gps", "DEVICE:Old");
  VSource* second = controller.AddSource("GPS", "DEVICE:Old");
  VSource* log = controller.AddSource("log", "FILE:\"old.dat\"");
  // The signal carries the expanded form of the object's reference, which is what ties the binding
  // to the source. The two property values differ only in case, so the result below shows that the
  // one under 0x30018 is used.
  Host::FakeSignal lat("DEVICE:Old:Lat");
  lat.properties[0x30018] = "CAN2";
  lat.properties[0x30021] = "can2";
  const ULONG latId = host->AddSignal(lat);
  Host::FakeSignal speed("FILE:\"old.dat\":Speed");
  speed.properties[0x30018] = "C:\\data\\new.dat";
  host->AddSignal(speed);
  Figra::VFigraObject* object = Load(1, Lines({"[FIGRA_OBJECT_1]", "X1=FIGRA_SOURCE:gps:Lat",
                                               "Y1=FIGRA_SOURCE:log:Speed", "Z1=FIGRA_SOURCE:none:x"}));
  CString errors;
  object->ConnectSignals(errors);
  // Only the reference whose source name is unknown is reported, in its unexpanded form and ended
  // by CR LF.
  EXPECT_EQ(errors, "FIGRA_SOURCE:none:x\r\n");

  // The first source of the name whose question the host answers is changed.
  host->FailCall("IHostSink8::GetSignalProperty", E_FAIL, Host::FailMode::WriteOutputs, latId, 1);
  object->UpdateSourceDefinitions(&controller.sources);
  EXPECT_EQ(first->GetSource(), "DEVICE:Old");
  EXPECT_EQ(second->GetSource(), "DEVICE:CAN2");
  EXPECT_EQ(log->GetSource(), "FILE:\"new.dat\"") << "a file, relative to the base directory";

  // Without IHostSink8 nothing is asked.
  ASSERT_EQ(connections.Unadvise(IID_IHostSink8), S_OK);
  // Back to the old text, so that an update would be visible.
  second->ParseSource("DEVICE:Old");
  object->UpdateSourceDefinitions(&controller.sources);
  EXPECT_EQ(second->GetSource(), "DEVICE:Old");
  // A null array must be tolerated; the call only has to return.
  object->UpdateSourceDefinitions(nullptr);
}

TEST_F(SourceBindingTest, AParameterThatOutlivesItsSourceNoLongerUsesIt) {
  VIniFile ini;
  ini.SetString("S", "NAME", "gps");
  ini.SetString("S", "SOURCE", "DEVICE:Dev1");
  ini.SetString("S", "X1_Offset", "10");
  // Created on the heap so that the source can end before the object that refers to it.
  auto* source = new VSource("C:\\data");
  source->Load(ini, "S");
  controller.sources.Add(source);
  Signal("DEVICE:Dev1:Lon", 1.0);
  Figra::VFigraObject* object = Load(1, Lines({"[FIGRA_OBJECT_1]", "X1=FIGRA_SOURCE:gps:Lon"}));
  CString errors;
  object->ConnectSignals(errors);
  object->UpdateValues();
  // The signal's 1.0 plus the source's X1 offset of 10.
  EXPECT_DOUBLE_EQ(object->GetPosition().GetX(), 11.0);

  // The owner reloads its sources while the object lives on.
  controller.sources.RemoveAll();
  // The array gave up its pointer without deleting the source, so the test still owns it.
  delete source;
  EXPECT_EQ(object->GetStandardParameter(Figra::VFigraObject::kX1).GetSource(), nullptr);
  // UpdateValues is not called again: the offset must vanish with the source, leaving the signal's
  // own 1.0.
  EXPECT_DOUBLE_EQ(object->GetPosition().GetX(), 1.0);
}

}  // namespace
