// OLE for the whole host test executable, on the thread that runs the tests.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

namespace {

class OleEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  void TearDown() override { OleUninitialize(); }
};

const testing::Environment* const g_ole = testing::AddGlobalTestEnvironment(new OleEnvironment);

}  // namespace
