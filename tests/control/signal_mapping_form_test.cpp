// The real signal-mapping form of the forms adapter library, loaded from
// the test folder as the control loads it and driven by the test: editing,
// picking a signal in the host, retargeting an object to the host's current
// source, adding and removing objects, the answer on OK and Cancel, and its
// resources in the three languages.
#include <gtest/gtest.h>

#include <string>

#include "control/SignalMappingDlg.h"
#include "control_host_fixture.h"
#include "maps/locations/DialogDriver.h"
#include "res/ids/mappoint.h"

namespace {

using TestSupport::DialogDriver;

// Opens the real form through VSignalMappingDlg and works it as a user would, with queued steps
// that run while Show waits in the modal loop. Rows go in as text, the steps read and change the
// form's controls, and the rows that come back are compared with the expected text. The fixture's
// host answers a signal pick with a fixed signal. A last test without a control looks only at the
// library's resources.
constexpr char kCar[] = "7,Car,Lon,1001,Lat,1002,0,0,0,0,0,0,0,1,0,0,0,1,0,1,1,0";
// A row has 22 fields, counted from 0: the handle, the name, then pairs of a value and its signal
// id, with flags towards the end. Lon,1001 is a signal and 2.5,0 a constant. Field 19 drives the
// master check box: 1 for Car, 0 for Bus.
constexpr char kBus[] = "8,Bus,2.5,0,48.5,0,0,0,0,0,0,0,0,1,0,0,0,1,0,0,1,0";

int ListCount(HWND dialog) {
  return static_cast<int>(::SendDlgItemMessageA(dialog, IDC_SMF_OBJECTS, LB_GETCOUNT, 0, 0));
}
// LB_SETCURSEL sends no LBN_SELCHANGE, so the notification is sent by hand; without it the form
// would not load the selected object's values.
void Select(HWND dialog, int index) {
  HWND list = ::GetDlgItem(dialog, IDC_SMF_OBJECTS);
  ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SMF_OBJECTS, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}
// The edit fields have consecutive ids: 0 is the name, and 1, 2 and 3 show row fields 2, 4 and 6.
std::string Value(HWND dialog, int attribute) {
  return DialogDriver::Text(dialog, IDC_SMF_VALUE_FIRST + attribute);
}

class RealFormTest : public ControlTesting::ControlWithHostTest {
 protected:
  void SetUp() override {
    ControlWithHostTest::SetUp();
    Host::FakeSignal speed("Speed");
    speed.id = 17;
    speed.shortName = "Speed";
    host->AddSignal(speed);
    host->SetSelectSignalPick(17);
  }
  // The form speaks the control's language (German until the host sets
  // one); without a control, English.
  bool Show(CString& rows, bool withControl = true) {
    // Even without a control the dialog gets the sink of ctrl; only its control pointer is null.
    VSignalMappingDlg dlg(withControl ? ctrl : nullptr, ctrl->GetSink(), &rows, "C:\\module\\");
    return dlg.Show();
  }
};

TEST_F(RealFormTest, EditsAndAPickInTheHostComeBackInTheRowsOnOk) {
  CString rows = CString(kCar) + ";" + kBus;
  DialogDriver driver({
      [](HWND dialog) {
        EXPECT_EQ(ListCount(dialog), 2);
        EXPECT_EQ(Value(dialog, 1), "Lon");
        EXPECT_EQ(DialogDriver::Text(dialog, IDC_SMF_KIND_FIRST + 1), "Signal");
        EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_SMF_MASTER), BST_CHECKED);
        Select(dialog, 1);
        EXPECT_EQ(Value(dialog, 0), "Bus");
        EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_SMF_MASTER), BST_UNCHECKED);
        ::SetDlgItemTextA(dialog, IDC_SMF_VALUE_FIRST + 0, "Coach, big");
        ::SetDlgItemTextA(dialog, IDC_SMF_VALUE_FIRST + 3, "12.5");
        DialogDriver::Click(dialog, IDC_SMF_PICK_FIRST + 2);  // the latitude from the host
      },
      [](HWND dialog) {
        EXPECT_EQ(Value(dialog, 2), "Speed");
        EXPECT_EQ(DialogDriver::Text(dialog, IDC_SMF_KIND_FIRST + 2), "Signal");
        EXPECT_EQ(DialogDriver::Text(dialog, IDC_SMF_KIND_FIRST + 3), "Konstante");
        DialogDriver::Click(dialog, IDHELP);
        DialogDriver::Click(dialog, IDOK);
      },
  });
  EXPECT_TRUE(Show(rows));
  EXPECT_TRUE(driver.Finished());
  // The typed comma is dropped, as it would split the name into two fields. The pick turned 48.5,0
  // into Speed,17, and the typed 12.5 keeps the id 0 of a constant.
  EXPECT_STREQ(rows, CString(kCar) + ";8,Coach big,2.5,0,Speed,17,12.5,0,0,0,0,0,0,1,0,0,0,1,0,0,1,0");
  ASSERT_EQ(host->HelpRequests().size(), 1u);
  EXPECT_EQ(host->HelpRequests()[0].data, SignalMapping::kHelpTopic);
}

TEST_F(RealFormTest, CancelKeepsTheRowsAndRemovingEveryObjectAnswersNothing) {
  CString rows = kCar;
  DialogDriver cancel({[](HWND dialog) {
    DialogDriver::Click(dialog, IDC_SMF_REMOVE);
    DialogDriver::Click(dialog, IDCANCEL);
  }});
  EXPECT_FALSE(Show(rows));
  EXPECT_TRUE(cancel.Finished());
  EXPECT_STREQ(rows, kCar);

  DialogDriver removeAll({
      [](HWND dialog) { DialogDriver::Click(dialog, IDC_SMF_REMOVE); },
      [](HWND dialog) {
        EXPECT_EQ(ListCount(dialog), 0);
        DialogDriver::Click(dialog, IDOK);
      },
  });
  EXPECT_TRUE(Show(rows));
  EXPECT_TRUE(removeAll.Finished());
  // An emptied list comes back as this word and not as an empty text.
  EXPECT_STREQ(rows, "nothing");
}

TEST_F(RealFormTest, AnAddedObjectIsANewRowAndTheOnlyMaster) {
  CString rows;
  DialogDriver driver({
      [](HWND dialog) {
        EXPECT_EQ(ListCount(dialog), 0);
        DialogDriver::Click(dialog, IDC_SMF_ADD);
      },
      [](HWND dialog) {
        EXPECT_EQ(ListCount(dialog), 1);
        DialogDriver::Click(dialog, IDOK);
      },
  });
  EXPECT_TRUE(Show(rows, false));
  EXPECT_TRUE(driver.Finished());
  // Handle 0 marks a row that has no object in the control yet, and field 19 is 1 because no other
  // object could be the master.
  EXPECT_STREQ(rows, "0,New object,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,1,0,1,1,0");
}

TEST_F(RealFormTest, RetargetingShowsTheMissingSignalsAndTakesTheRowTheControlAnswers) {
  ControlTesting::SetCurrentSource(host, "GPS");
  host->AddSignal(Host::FakeSignal("DEVICE:GPS:Longitude"));
  CString rows = "9,Van,DEVICE:Old:Longitude,0,DEVICE:Old:Missing,0,0,0,0,0,0,0,0,1,0,0,0,1,0,1,1,0";
  std::string box;
  DialogDriver driver({
      [](HWND dialog) { DialogDriver::Click(dialog, IDC_SMF_RETARGET); },
      [&](HWND message) {
        // 0xFFFF is the control id under which a standard message box keeps its text.
        box = DialogDriver::Text(message, 0xFFFF);
        DialogDriver::Click(message, IDOK);
      },
      [](HWND dialog) {
        EXPECT_EQ(Value(dialog, 1), "DEVICE:GPS:Longitude");
        EXPECT_EQ(Value(dialog, 0), "Van");
        DialogDriver::Click(dialog, IDOK);
      },
  });
  EXPECT_TRUE(Show(rows));
  EXPECT_TRUE(driver.Finished());
  EXPECT_NE(box.find("GPS_y: Missing"), std::string::npos) << box;
  const std::string answer(rows.GetString());
  // rfind with position 0 matches only at the start, so this checks the row's first three fields.
  EXPECT_EQ(answer.rfind("9,Van,DEVICE:GPS:Longitude,", 0), 0u) << "the form's own handle stays: " << answer;
}

TEST(RealFormResources, TheFormAndItsTextsExistInEveryLanguage) {
  // Loaded as a data file, the library gives access to its resources without running any of its
  // code.
  HMODULE forms = ::LoadLibraryExA("Halvor.NavrelForms.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(forms, nullptr);
  for (LANGID language : {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
                          MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)}) {
    SCOPED_TRACE(language);
    EXPECT_NE(::FindResourceExA(forms, RT_DIALOG, MAKEINTRESOURCEA(IDD_SIGNAL_MAPPING_FORM), language), nullptr);
    // Strings are stored in blocks of 16, and the resource name is the block number: id 100, for
    // example, lies in block 100 / 16 + 1 = 7.
    for (UINT id : {IDS_SMF_SIGNAL, IDS_SMF_CONSTANT, IDS_SMF_NEW_OBJECT, IDS_SMF_PICTURE_FILTER})
      EXPECT_NE(::FindResourceExA(forms, RT_STRING, MAKEINTRESOURCEA(id / 16 + 1), language), nullptr) << id;
  }
  ::FreeLibrary(forms);
}

}  // namespace
