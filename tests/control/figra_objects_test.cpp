// The graphic objects of the embedded control: instances keyed per TYPE,
// the display list from the selection in priority order, the mapping file
// read again only for a new name or write time, refused references in one
// dialog, references resolved through the sources of the object's own file,
// objects brought into view, host signals that go or change, the release
// of the second host, and no pointer left to a deleted object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figra_fixture.h"
#include "info/InfoWnd.h"
#include "info/LegendObject.h"
#include "maps/locations/DialogDriver.h"
#include "res/NavrelResource.h"
#include "tests/support/WriteTime.h"

namespace {

using ControlTesting::FigraControlTest;
using ControlTesting::FigraObjectSpec;
using ControlTesting::RecordingMapWnd;
using TestSupport::ShiftWriteTime;

// Adds lookups by object key, binding name and overlay to the shared fixture, so that the tests
// can compare readable key texts instead of pointers.
class FigraObjectsTest : public FigraControlTest {
 protected:
  // The object is dereferenced unchecked, so the handle must still name an existing object; a
  // deleted one must not be passed.
  std::string Key(FigraObjectHandle handle) const { return Object(handle)->GetKey().GetString(); }
  // The host signal a live binding of that name is bound to, "" when none.
  std::string BoundSignal(const std::string& bindingName) const {
    // Names must match exactly and the first live entry wins. An entry that is no longer live is
    // passed over, so it cannot answer for a later binding of the same name.
    for (const Host::FakeBinding& binding : host->Bindings())
      if (binding.live && binding.bindingName == bindingName) return binding.signalName;
    return "";
  }
  // Null as long as the control has no overlay holder, which is why a test asserts the result
  // before using it.
  VLayeredWnd* Overlay() const {
    return ctrl->GetOverlayHolder() ? ctrl->GetOverlayHolder()->GetOverlay() : nullptr;
  }
};

TEST_F(FigraObjectsTest, InstancesAreNumberedPerTypeAndNumbersAreNeverGivenAgain) {
  // Create counts templates from 1 while keys count from 0, so Create(3) gives Object.2. Both
  // templates of type 17 draw on one counter: two instances of CurveB take 0 and 1, and the first
  // of CurveA then takes 2. Type 2 starts at 0 again.
  UseTemplates({{2, "Flat"}, {17, "CurveA"}, {17, "CurveB"}});
  const FigraObjectHandle first = Create(3);
  const FigraObjectHandle second = Create(3);
  const FigraObjectHandle sameType = Create(2);
  const FigraObjectHandle flat = Create(1);
  EXPECT_EQ(Key(first), "File.0/Object.2/Instance.0");
  EXPECT_EQ(Key(second), "File.0/Object.2/Instance.1");
  EXPECT_EQ(Key(sameType), "File.0/Object.1/Instance.2");
  EXPECT_EQ(Key(flat), "File.0/Object.0/Instance.0");

  // A recognisable non-zero value shows that the failing call leaves the out parameter alone
  // instead of clearing it.
  FigraObjectHandle untouched = 0x1234;
  EXPECT_EQ(figra->CreateObject(9, 0, &untouched, nullptr), E_FAIL);
  EXPECT_EQ(untouched, 0x1234u);
  // Instances 0 and 2 of type 17 remain. Numbering by the count of those left would give 2 a
  // second time, and filling the gap would give 1; the expected 3 excludes both.
  ASSERT_EQ(figra->DeleteObject(second), S_OK);
  // The unknown template took no number, the deleted instance keeps its own.
  EXPECT_EQ(Key(Create(3)), "File.0/Object.2/Instance.3");
  // The four are first, sameType, flat and the instance just created.
  EXPECT_EQ(ctrl->GetFigraInstances().GetSize(), 4);
}

TEST_F(FigraObjectsTest, TheSelectionChoosesTheMappingObjectsShownInPriorityOrder) {
  host->AddSignal(Host::FakeSignal("DEVICE:Bus1:Lat"));
  UseTemplates({{2, "Instance", 1}});
  // The third field is the priority, and lower values come first. B, C and E share 1 and keep
  // their file order, followed by A with 2 and D with 3.
  const std::string path = UseMappingFile({{2, "A", 2, {"X1=DEVICE:Bus1:Lat"}},
                                           {2, "B", 1},
                                           {2, "C", 1},
                                           {2, "D", 3},
                                           {2, "E", 1}});
  Create(1);
  // The address and the bind count are taken before the requests, so that a reload which rebuilds
  // equal objects would still be noticed.
  const Figra::VFigraObject* a = ctrl->GetMappingObjects()[0];
  const size_t binds = host->CallCount("IHostSink12::BindSignal");
  struct Case {
    const char* selection;
    std::vector<std::string> shown;
  };
  // Selection numbers are positions in the file, from 1. "2,4-5" picks B, D and E, which priority
  // then orders as B, E, D. In "9;1" the 9 matches no object and is passed over. An empty text
  // selects every mapping object, but "x" selects none. The template instance is shown in each
  // case, as the selection does not apply to it.
  const Case cases[] = {
      {"", {"Instance", "B", "C", "E", "A", "D"}},
      {"2,4-5", {"Instance", "B", "E", "D"}},
      {"9;1", {"Instance", "A"}},
      {"x", {"Instance"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    Request(path, c.selection);
    EXPECT_EQ(Displayed(), c.shown);
    EXPECT_EQ(ctrl->GetObjectSelection(), c.selection);
  }
  // The same file with the same write time is not read again: its objects
  // and their bindings stayed.
  EXPECT_EQ(ctrl->GetMappingObjects()[0], a);
  EXPECT_EQ(host->CallCount("IHostSink12::BindSignal"), binds);
}

TEST_F(FigraObjectsTest, TheMappingFileIsReadAgainOnlyForANewNameOrWriteTime) {
  host->AddSignal(Host::FakeSignal("DEVICE:Bus1:Lat"));
  const std::string path = UseMappingFile({{2, "A", 1, {"X1=DEVICE:Bus1:Lat"}}, {2, "B"}});
  EXPECT_EQ(BindingNames(), std::vector<std::string>{"File.0/Object.0/X1"});
  const size_t notifications = Notifications();

  // The contents stay the same, so the new write time alone must cause the reload. The file number
  // in the keys, 0 before and 1 after, is what shows that it took place.
  ShiftWriteTime(path, 5);
  Request(path, "");
  // Read again as file 1; the old objects' bindings went with them.
  EXPECT_EQ(BindingNames(), std::vector<std::string>{"File.1/Object.0/X1"});
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"A", "B"}));

  // A file that cannot be read any more keeps its objects; the selection
  // still applies.
  ASSERT_TRUE(::DeleteFileA(path.c_str()));
  Request(path, "2");
  EXPECT_EQ(Displayed(), std::vector<std::string>{"B"});
  // The selection hides A but does not unbind it: the binding of Object.0 is still there while B
  // alone is displayed.
  EXPECT_EQ(BindingNames(), std::vector<std::string>{"File.1/Object.0/X1"});

  const std::string other = WriteFile("other.fgr", ControlTesting::TemplateText({{2, "C"}}));
  Request(other, "");
  EXPECT_EQ(Displayed(), std::vector<std::string>{"C"});
  EXPECT_EQ(ctrl->GetMappingFileName(), other.c_str());
  // C has no references, so an empty list proves that the binding of the replaced file's A was
  // released.
  EXPECT_TRUE(BindingNames().empty());
  // One for each of the three requests since the count was taken, including the one whose file had
  // been deleted.
  EXPECT_EQ(Notifications(), notifications + 3);

  // Another file that cannot be read takes nothing away.
  Request(folder.File("missing.fgr"), "");
  EXPECT_EQ(Displayed(), std::vector<std::string>{"C"});
  // The name stays with the file whose objects are loaded; a failed request does not take it over.
  EXPECT_EQ(ctrl->GetMappingFileName(), other.c_str());

  // No file: no objects, nothing watched.
  Request("", "");
  EXPECT_TRUE(Displayed().empty());
  EXPECT_FALSE(FigraControlTestAccess::IsWatching(ctrl));
}

TEST_F(FigraObjectsTest, UnknownTypesAndRefusedReferencesAreEachShownInOneDialog) {
  host->AddSignal(Host::FakeSignal("DEVICE:Bus1:Lat"));
  std::vector<std::string> shown;
  // The driver must be in place before the mapping file is loaded, because the dialogs come up
  // during that call. It holds the same step twice, one for each expected dialog. The step writes
  // to shown by reference, so shown is declared first and outlives the driver.
  TestSupport::DialogDriver driver(std::vector<TestSupport::DialogDriver::Step>(
      2, [&shown](HWND dialog) {
        shown.push_back(TestSupport::DialogDriver::Text(dialog, IDC_FIGRA_ERROR_TEXT));
        TestSupport::DialogDriver::Click(dialog, IDOK);
      }));
  // The %2 in the name looks like a message insert and would be lost if the name were itself
  // treated as format text.
  UseMappingFile({{2, "A %2", 1, {"X1=DEVICE:Bus1:Missing", "Y1=DEVICE:Bus1:Gone"}},
                  {0, "Unknown"},
                  {2, "B", 1, {"X1=DEVICE:Bus1:Lat"}},
                  {2, "C", 1, {"Z1=VIRTUAL:Nope"}}});
  EXPECT_TRUE(driver.Finished());
  ASSERT_EQ(shown.size(), 2u);
  // The first dialog reports the unknown type by its number, here 0.
  EXPECT_NE(shown[0].find('0'), std::string::npos) << shown[0];
  // One text per object, its name taken as it is.
  EXPECT_EQ(shown[1],
            "Graphic object \"A %2\": these signals could not be assigned:\r\n"
            "DEVICE:Bus1:Missing\r\nDEVICE:Bus1:Gone\r\n"
            "Graphic object \"C\": these signals could not be assigned:\r\nVIRTUAL:Nope\r\n");
  // The objects stay, with what could be bound.
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"A %2", "B", "C"}));
  // B is Object.2 although it is the second object displayed: the entry of unknown type still uses
  // up index 1.
  EXPECT_EQ(BindingNames(), std::vector<std::string>{"File.0/Object.2/X1"});
}

TEST_F(FigraObjectsTest, ReferencesResolveThroughTheSourcesOfTheObjectsOwnFile) {
  host->AddSignal(Host::FakeSignal("DEVICE:TemplateBus:Lat"));
  host->AddSignal(Host::FakeSignal("DEVICE:MappingBus:Lat"));
  // Both files define a source called gps with different buses, so a lookup in the wrong file
  // would bind the wrong signal. The mapping object writes GPS in capitals, which must still find
  // gps.
  UseTemplates({{2, "T", 1, {"X1=FIGRA_SOURCE:gps:Lat"}}}, {{"NAME=gps", "SOURCE=DEVICE:TemplateBus"}});
  UseMappingFile({{2, "M", 1, {"X1=FIGRA_SOURCE:GPS:Lat"}}}, "", {{"NAME=gps", "SOURCE=DEVICE:MappingBus"}});
  Create(1);
  EXPECT_EQ(BoundSignal("File.0/Object.0/Instance.0/X1"), "DEVICE:TemplateBus:Lat");
  EXPECT_EQ(BoundSignal("File.0/Object.0/X1"), "DEVICE:MappingBus:Lat");
}

TEST_F(FigraObjectsTest, ObjectsAreBroughtIntoViewAtTheirFirstPointInMicroDegrees) {
  const ULONG lon = host->AddSignal(Host::FakeSignal("DEVICE:Bus1:Lon"));
  const ULONG lat = host->AddSignal(Host::FakeSignal("DEVICE:Bus1:Lat"));
  // Chosen to tell truncation from rounding: times a million it is 11999999.99, which must become
  // 11999999 and not 12000000.
  host->SetValue(lon, 11.99999999);
  host->SetValue(lat, -48.5);
  UseTemplates({{2, "Car", 1, {"X1=DEVICE:Bus1:Lon", "Y1=DEVICE:Bus1:Lat"}}});
  const FigraObjectHandle car = Create(1);
  EXPECT_FALSE(ctrl->IsFigraPointVisible(Object(car))) << "no map window yet";
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  // Moves recorded while the map was being made are dropped, so that the counts below start at
  // zero.
  map->moves.clear();
  EXPECT_FALSE(ctrl->IsFigraPointVisible(nullptr));
  // Following an object moves the map at once, without waiting for a new value or a cursor call.
  ASSERT_EQ(figra->SetFollowedObject(car), S_OK);
  ASSERT_EQ(map->moves.size(), 1u);
  EXPECT_EQ(map->moves[0], (RecordingMapWnd::Move{11999999, -48500000}));

  // The cursor road keeps the followed object in view, not the master.
  host->SetValue(lat, 50.25);
  // The result is false even though the map does move, so the recorded move is what proves the
  // scroll.
  EXPECT_FALSE(ctrl->AutoScrollToObject(1));
  ASSERT_EQ(map->moves.size(), 2u);
  EXPECT_EQ(map->moves[1], (RecordingMapWnd::Move{11999999, 50250000}));

  // A host value that is no number gives no position to move to.
  host->SetValue(lon, std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(ctrl->IsFigraPointVisible(Object(car)));
  EXPECT_EQ(map->moves.size(), 2u);
}

TEST_F(FigraObjectsTest, SignalsTheHostRemovesOrRenumbersReachTheGraphicObjects) {
  const ULONG lat = host->AddSignal(Host::FakeSignal("DEVICE:Bus1:Lat"));
  const ULONG lon = host->AddSignal(Host::FakeSignal("DEVICE:Bus1:Lon"));
  UseTemplates({{2, "T", 1, {"X1=DEVICE:Bus1:Lat", "Y1=DEVICE:Bus1:Lon"}}});
  UseMappingFile({{2, "M", 1, {"X1=DEVICE:Bus1:Lat", "Y1=DEVICE:Bus1:Lon"}}});
  Create(1);
  // Two references in each of two objects, the template instance and the mapping object.
  ASSERT_EQ(host->LiveBindingCount(), 4u);

  ASSERT_EQ(telmira->OnSignalRemoved(lat), S_OK);
  // The X1 bindings are gone from both objects while Y1 is untouched, so a removal affects just
  // the references to that signal.
  EXPECT_EQ(BindingNames(), (std::vector<std::string>{"File.0/Object.0/Y1", "File.0/Object.0/Instance.0/Y1"}));

  Host::FakeSignal moved("DEVICE:Bus2:Lon");
  const ULONG renumbered = host->AddSignal(moved);
  auto* telmira6 = static_cast<ITelmiraActiveX6*>(ctrl->GetInterface(&IID_ITelmiraActiveX6));
  ASSERT_EQ(telmira6->OnSignalChanged(lon, renumbered), S_OK);
  EXPECT_EQ(BoundSignal("File.0/Object.0/Y1"), "DEVICE:Bus2:Lon");
  EXPECT_EQ(BoundSignal("File.0/Object.0/Instance.0/Y1"), "DEVICE:Bus2:Lon");
  // Still two: the bindings to the old number were replaced, not joined by new ones.
  EXPECT_EQ(host->LiveBindingCount(), 2u);
}

TEST_F(FigraObjectsTest, TheSecondHostsReleaseWritesChangedSourcesBackAndLetsGoOfEveryBinding) {
  Host::FakeSignal lat("DEVICE:Old:Lat");
  // The signal found under DEVICE:Old reports NewBus in its properties, and that is the name
  // expected in the mapping file's source after the release.
  lat.properties = {{0x30018, "NewBus"}, {0x30021, "NewBus"}};
  host->AddSignal(lat);
  UseTemplates({{2, "T"}}, {{"NAME=unused", "COMMENT=", "SOURCE=DEVICE:Kept"}});
  const std::string templates = folder.File("FigraTemplates.fgr");
  // Both the bytes and the file signature are kept, because a rewrite with identical contents
  // would not show in the bytes.
  const std::string templateBytes = ControlTesting::ReadWholeFile(templates);
  const VFileWatch::Signature templateTime = VFileWatch::Read(templates.c_str());
  const std::string path =
      UseMappingFile({{2, "M", 1, {"X1=FIGRA_SOURCE:gps:Lat"}}}, "", {{"NAME=gps", "COMMENT=", "SOURCE=DEVICE:Old"}});
  // A followed object is set so that the release has a pointer to clear.
  ASSERT_EQ(figra->SetFollowedObject(Create(1)), S_OK);
  ASSERT_EQ(host->LiveBindingCount(), 1u);

  CommandsTestAccess::SetBrisen(ctrl, true);
  ASSERT_EQ(telmira->ReleaseResources(), S_OK);
  EXPECT_EQ(host->LiveBindingCount(), 0u);
  EXPECT_EQ(ctrl->GetFollowedFigraObject(), nullptr);
  EXPECT_NE(ControlTesting::ReadWholeFile(path).find("SOURCE=DEVICE:NewBus\r\n"), std::string::npos);
  // Sources that say what the file says already leave the file as it was.
  EXPECT_EQ(ControlTesting::ReadWholeFile(templates), templateBytes);
  EXPECT_TRUE(VFileWatch::Read(templates.c_str()) == templateTime);
  EXPECT_FALSE(FigraControlTestAccess::IsWatching(ctrl));
}

TEST_F(FigraObjectsTest, NothingKeepsAPointerToADeletedObject) {
  UseTemplates({{2, "I"}, {2, "J", 0}});
  const std::string path = UseMappingFile({{2, "A"}, {2, "B"}});
  ASSERT_NE(CreateMap(), nullptr);
  ASSERT_NE(Overlay(), nullptr);
  const FigraObjectHandle i = Create(1);
  const FigraObjectHandle j = Create(2);
  ASSERT_EQ(figra->SetFollowedObject(i), S_OK);
  ASSERT_EQ(figra->SetSelectedObject(i), S_OK);
  LayeredWndTestAccess::SetHovered(Overlay(), Object(i));
  // At this point the object is followed, highlighted and hovered at once. Each of the three
  // pointers has to be cleared, or its next use would read freed memory.
  ASSERT_EQ(figra->DeleteObject(i), S_OK);
  EXPECT_EQ(ctrl->GetFollowedFigraObject(), nullptr);
  EXPECT_EQ(ctrl->GetHighlightedFigraObject(), nullptr);
  EXPECT_EQ(Overlay()->GetHovered(), nullptr);

  // A reload drops what pointed into the old file's objects; the followed
  // instance stays.
  ASSERT_EQ(figra->SetFollowedObject(j), S_OK);
  // Highlight and hover are put on two different mapping objects, so that clearing one of them
  // cannot pass for clearing both.
  ctrl->SetHighlightedFigraObject(ctrl->GetMappingObjects()[0]);
  LayeredWndTestAccess::SetHovered(Overlay(), ctrl->GetMappingObjects()[1]);
  ShiftWriteTime(path, 5);
  Request(path, "");
  EXPECT_EQ(ctrl->GetHighlightedFigraObject(), nullptr);
  EXPECT_EQ(Overlay()->GetHovered(), nullptr);
  // This one survives because it is a template instance, which a reload of the mapping file does
  // not delete.
  EXPECT_EQ(ctrl->GetFollowedFigraObject(), Object(j));
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"J", "A", "B"}));
}

TEST_F(FigraObjectsTest, TheInfoPanesRowsFollowTheDisplayListInReverse) {
  UseTemplates({{2, "I", 0}});
  const std::string path = UseMappingFile({{2, "A"}, {2, "B"}}, "2");
  ASSERT_NE(CreateMap(), nullptr);
  VInfoWnd* info = ctrl->GetInfoWnd();
  ASSERT_NE(info, nullptr);
  // Names are read through each row's object on every call, so a row left on a deleted object
  // would be used here, not just counted.
  const auto rows = [info] {
    std::vector<std::string> names;
    for (int i = 0; i < info->GetFigraRowCount(); ++i)
      names.push_back(info->GetFigraRow(i)->GetFigraObject()->GetName().GetString());
    return names;
  };
  EXPECT_EQ(rows(), std::vector<std::string>{"B"}) << "made with the window";
  const FigraObjectHandle i = Create(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"B", "I"}));
  Request(path, "");
  EXPECT_EQ(rows(), (std::vector<std::string>{"B", "A", "I"}));
  ASSERT_EQ(figra->DeleteObject(i), S_OK);
  EXPECT_EQ(rows(), (std::vector<std::string>{"B", "A"}));
  ShiftWriteTime(path, 5);
  Request(path, "1");
  // The reload replaced the object behind A, so this row must refer to the new one.
  EXPECT_EQ(rows(), std::vector<std::string>{"A"});
  EXPECT_EQ(info->GetHoveredFigraRow(), nullptr);
}

}  // namespace
